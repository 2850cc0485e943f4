/*
 * Implements the unit catalogue: a name index kept in step with renames, owned lists of units and
 * groups that refuse a name already taken, and the XML catalogue file. Assigning a TName goes
 * through the index it was registered in: it is removed under the old text, the text changes, and
 * it is added again under the new one. Saving writes one TManager element that holds TUnitType
 * elements, which hold TUnit elements. Loading reads them back by depth into a fresh TManager and
 * swaps its groups in.
 */
#include "Unitmanager.h"

#include "Exceptions.h"
#include "NumText.h"
#include "XmlReader.h"
#include "XmlWriter.h"

#include <exception>

TName &TName::operator=(std::string text)
{
    // Index and Item are saved first because Remove clears them. A name held by no list only takes
    // the new text.
    TNameIndex *index = Index;
    const void *item = Item;
    if (index)
        index->Remove(*this);
    Text = std::move(text);
    if (index)
        index->Add(*this, item);
    return *this;
}

// The name learns its index and object here, so a later assignment can re-key itself.
void TNameIndex::Add(TName &name, const void *item)
{
    name.Index = this;
    name.Item = item;
    Items.emplace(name.Text, item);
}

void TNameIndex::Remove(TName &name)
{
    // Only the entry for this very object is erased, so when two objects share a name the other
    // stays findable. If none matches, the name is still detached.
    const auto [first, last] = Items.equal_range(name.Text);
    for (auto it = first; it != last; ++it) {
        if (it->second == name.Item) {
            Items.erase(it);
            break;
        }
    }
    name.Index = nullptr;
    name.Item = nullptr;
}

namespace {

// Takes the object over unless its name is taken; yields it, or null when refused.
template <class T>
T *appendNew(TOwnedList<T> &list, std::unique_ptr<T> &item)
{
    if (list.Find(item->Name))
        return nullptr;
    // The pointer is read before the move, because item is empty afterwards.
    T *taken = item.get();
    list.Add(std::move(item));
    return taken;
}

} // namespace

TUnit *TUnitType::FindUnit(const std::string &name) const
{
    return Units.Find(name);
}

bool TUnitType::AppendUnit(std::unique_ptr<TUnit> &unit)
{
    return appendNew(Units, unit) != nullptr;
}

void TUnitType::GetUnitNames(TStringList &list) const
{
    list.clear();
    for (int i = 0; i < Units.Count(); ++i)
        list.push_back(Units[i]->Name);
}

TUnitType *TManager::FindUnitType(const std::string &name) const
{
    return UnitTypes.Find(name);
}

TUnitType *TManager::AppendUnitType(std::unique_ptr<TUnitType> &group)
{
    return appendNew(UnitTypes, group);
}

void TManager::GetVisibleTypeNames(TStringList &list) const
{
    list.clear();
    // Hidden groups are left out; the order is that of the list.
    for (int i = 0; i < UnitTypes.Count(); ++i)
        if (UnitTypes[i]->Visible)
            list.push_back(UnitTypes[i]->Name);
}

// --- The catalogue file -----------------------------------------------------------------

void TManager::SaveToFile(const std::string &fileName) const
{
    vcl::XmlWriter file;
    file.StartElement("TManager");
    file.Attribute("Version", Version);
    file.Attribute("CopyRight", CopyRight);
    file.Attribute("Remark", Remark);
    // IsAtTop and Visible are written as the words LoadFromFile compares against: fsStayOnTop and
    // UnVisible.
    file.Attribute("IsAtTop", IsAtTop ? "fsStayOnTop" : "fsNormal");
    for (int i = 0; i < UnitTypes.Count(); ++i) {
        const TUnitType *group = UnitTypes[i];
        file.StartElement("TUnitType");
        file.Attribute("Name", group->Name);
        file.Attribute("InternationalUnit", group->InternationalUnit);
        file.Attribute("Visible", group->Visible ? "IsVisible" : "UnVisible");
        file.Attribute("Remark", group->Remark);
        for (int j = 0; j < group->Units.Count(); ++j) {
            const TUnit *unit = group->Units[j];
            file.StartElement("TUnit");
            file.Attribute("Name", unit->Name);
            // The rate goes out through vcl::FloatToStr and comes back through vcl::StrToFloat.
            file.Attribute("Dynameter", vcl::FloatToStr(unit->Dynameter));
            file.Attribute("Remark", unit->Remark);
            file.EndElement();
        }
        file.EndElement();
    }
    file.EndElement();
    file.SaveToFile(fileName);
}

namespace {

// Reads a group element and hands it to the catalogue; yields where its units go. A
// refused group is kept in refused while its units are read.
TUnitType *readGroup(TManager &catalogue, const vcl::XmlNode &node, std::unique_ptr<TUnitType> &refused)
{
    // Freeing the previous refused group first means a pointer returned for a refused group is
    // valid only until the next group element.
    refused.reset();
    auto group = std::make_unique<TUnitType>();
    group->Name = node.Attribute("Name").AsString();
    group->InternationalUnit = node.Attribute("InternationalUnit").AsString();
    // Any text other than UnVisible reads as visible.
    group->Visible = node.Attribute("Visible").AsString() != "UnVisible";
    group->Remark = node.Attribute("Remark").AsString();
    if (TUnitType *taken = catalogue.AppendUnitType(group))
        return taken;
    // The units of a refused group are read into it and then freed with it, at the next group or
    // when loading ends.
    refused = std::move(group);
    return refused.get();
}

void readUnit(TUnitType &group, const vcl::XmlNode &node)
{
    auto unit = std::make_unique<TUnit>();
    unit->Name = node.Attribute("Name").AsString();
    unit->Dynameter = vcl::StrToFloat(node.Attribute("Dynameter").AsString());
    unit->Remark = node.Attribute("Remark").AsString();
    // A unit whose name is already in the group is refused, and is freed when unit leaves scope.
    group.AppendUnit(unit);
}

} // namespace

// The file is read as it is parsed, into a new catalogue whose groups replace these at the
// end: a file that does not parse changes nothing, and an error in a value leaves what was
// read before it.
void TManager::LoadFromFile(const std::string &fileName)
{
    TManager loaded;
    // The current setting is carried over, so a file without IsAtTop keeps it.
    loaded.IsAtTop = IsAtTop;
    TUnitType *group = nullptr;
    std::unique_ptr<TUnitType> refused;
    std::exception_ptr failure;
    try {
        vcl::ReadXmlFile(fileName, [&](const vcl::XmlNode &node, int depth) {
            // Depth 0 is the root element, 1 a group and 2 a unit; elements at other depths are
            // ignored.
            if (depth == 0 && NodeHasAttribute(node, "IsAtTop"))
                loaded.IsAtTop = node.Attribute("IsAtTop").AsString() == "fsStayOnTop";
            else if (depth == 1)
                group = readGroup(loaded, node, refused);
            else if (depth == 2)
                readUnit(*group, node);
        });
    } catch (const vcl::EDOMParseError &) {
        // Rethrown at once, so control leaves before the swap below.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // The old groups end up in loaded and are freed when it leaves scope.
    UnitTypes.Swap(loaded.UnitTypes);
    IsAtTop = loaded.IsAtTop;
    if (failure)
        std::rethrow_exception(failure);
}

// The comparison is exact, so case counts.
bool NodeHasAttribute(const vcl::XmlNode &node, const std::string &name)
{
    for (const std::string &attribute : node.AttributeNames())
        if (attribute == name)
            return true;
    return false;
}
