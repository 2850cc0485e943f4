#include "Unitmanager.h"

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

// SaveToFile, LoadFromFile and NodeHasAttribute: the catalogue file, below.
