#include "Unitmanager.h"

#include "NumText.h"
#include "XmlDocument.h"

namespace {

template <class T>
T *findByName(const TOwnedList<T> &list, const std::string &name)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i]->Name == name)
            return list[i];
    return nullptr;
}

} // namespace

TUnit *TUnitType::FindUnit(const std::string &name) const
{
    return findByName(Units, name);
}

bool TUnitType::AppendUnit(std::unique_ptr<TUnit> &unit)
{
    if (FindUnit(unit->Name))
        return false;
    Units.Add(std::move(unit));
    return true;
}

void TUnitType::GetUnitNames(TStringList &list) const
{
    list.clear();
    for (int i = 0; i < Units.Count(); ++i)
        list.push_back(Units[i]->Name);
}

TUnitType *TManager::FindUnitType(const std::string &name) const
{
    return findByName(UnitTypes, name);
}

TUnitType *TManager::AppendUnitType(std::unique_ptr<TUnitType> &group)
{
    if (FindUnitType(group->Name))
        return nullptr;
    TUnitType *taken = group.get();
    UnitTypes.Add(std::move(group));
    return taken;
}

void TManager::GetVisibleTypeNames(TStringList &list) const
{
    list.clear();
    for (int i = 0; i < UnitTypes.Count(); ++i)
        if (UnitTypes[i]->Visible)
            list.push_back(UnitTypes[i]->Name);
}

// --- The catalogue file -----------------------------------------------------------------

void TManager::SaveToFile(const std::string &fileName) const
{
    vcl::XmlDocument doc;
    vcl::XmlNode root = doc.AddChild("TManager");
    root.SetAttribute("Version", Version);
    root.SetAttribute("CopyRight", CopyRight);
    root.SetAttribute("Remark", Remark);
    root.SetAttribute("IsAtTop", IsAtTop ? "fsStayOnTop" : "fsNormal");
    for (int i = 0; i < UnitTypes.Count(); ++i) {
        const TUnitType *group = UnitTypes[i];
        vcl::XmlNode groupNode = root.AddChild("TUnitType");
        groupNode.SetAttribute("Name", group->Name);
        groupNode.SetAttribute("InternationalUnit", group->InternationalUnit);
        groupNode.SetAttribute("Visible", group->Visible ? "IsVisible" : "UnVisible");
        groupNode.SetAttribute("Remark", group->Remark);
        for (int j = 0; j < group->Units.Count(); ++j) {
            const TUnit *unit = group->Units[j];
            vcl::XmlNode unitNode = groupNode.AddChild("TUnit");
            unitNode.SetAttribute("Name", unit->Name);
            unitNode.SetAttribute("Dynameter", vcl::FloatToStr(unit->Dynameter));
            unitNode.SetAttribute("Remark", unit->Remark);
        }
    }
    doc.SetEncoding("GB2312");
    doc.SaveToFile(fileName);
}

void TManager::LoadFromFile(const std::string &fileName)
{
    vcl::XmlDocument doc;
    doc.LoadFromFile(fileName);
    UnitTypes.Clear();

    const vcl::XmlNode root = doc.DocumentElement();
    if (NodeHasAttribute(root, "IsAtTop"))
        IsAtTop = root.Attribute("IsAtTop").AsString() == "fsStayOnTop";

    const vcl::XmlNodeList groupNodes = root.ChildNodes();
    for (int i = 0; i < groupNodes.Count(); ++i) {
        const vcl::XmlNode groupNode = groupNodes[i];
        auto group = std::make_unique<TUnitType>();
        group->Name = groupNode.Attribute("Name").AsString();
        group->InternationalUnit = groupNode.Attribute("InternationalUnit").AsString();
        group->Visible = groupNode.Attribute("Visible").AsString() != "UnVisible";
        group->Remark = groupNode.Attribute("Remark").AsString();
        // A refused group stays in `group`: its units are still read, then it is freed.
        TUnitType *taken = AppendUnitType(group);
        TUnitType *target = taken ? taken : group.get();

        const vcl::XmlNodeList unitNodes = groupNode.ChildNodes();
        for (int j = 0; j < unitNodes.Count(); ++j) {
            const vcl::XmlNode unitNode = unitNodes[j];
            auto unit = std::make_unique<TUnit>();
            unit->Name = unitNode.Attribute("Name").AsString();
            unit->Dynameter = vcl::StrToFloat(unitNode.Attribute("Dynameter").AsString());
            unit->Remark = unitNode.Attribute("Remark").AsString();
            target->AppendUnit(unit);
        }
    }
}

bool NodeHasAttribute(const vcl::XmlNode &node, const std::string &name)
{
    for (const std::string &attribute : node.AttributeNames())
        if (attribute == name)
            return true;
    return false;
}
