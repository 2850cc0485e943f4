#pragma once
// The unit catalogue: units, unit groups and the catalogue that owns them, with the
// catalogue file Unit.XML. Plain C++; texts are UTF-8.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vcl {
class XmlNode;
}

// An ordered list that owns its entries: Delete and Clear free, Move frees nothing.
template <class T>
class TOwnedList {
public:
    int Count() const { return static_cast<int>(Items.size()); }
    T *operator[](int index) const { return Items.at(static_cast<size_t>(index)).get(); }
    int IndexOf(const T *item) const
    {
        for (size_t i = 0; i < Items.size(); ++i)
            if (Items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    void Delete(int index) { Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(checked(index))); }
    void Move(int from, int to)
    {
        const size_t f = checked(from), t = checked(to);
        auto item = std::move(Items[f]);
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(f));
        Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(t), std::move(item));
    }
    void Clear() { Items.clear(); }
    void Add(std::unique_ptr<T> item) { Items.push_back(std::move(item)); }

private:
    size_t checked(int index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= Items.size())
            throw std::out_of_range("list index out of bounds");
        return static_cast<size_t>(index);
    }
    std::vector<std::unique_ptr<T>> Items;
};

// The string list that the name lists are filled into.
using TStringList = std::vector<std::string>;

class TUnit {
public:
    std::string Name = "未知单位";
    double Dynameter = 1.0;
    std::string Remark;
};

class TUnitType {
public:
    TOwnedList<TUnit> Units;
    std::string Name = "未知类型";
    std::string InternationalUnit;
    std::string Remark;
    bool Visible = true;

    // First unit whose Name equals name exactly; null when there is none.
    TUnit *FindUnit(const std::string &name) const;
    // Takes the unit over and yields true, unless its name is taken: then yields false
    // and leaves unit with the caller.
    bool AppendUnit(std::unique_ptr<TUnit> &unit);
    void GetUnitNames(TStringList &list) const;
};

class TManager {
public:
    std::string CopyRight = "Torvane软件公司";
    std::string Version = "1.0";
    std::string Remark;
    TOwnedList<TUnitType> UnitTypes;
    bool IsAtTop = false;

    // First group (visible or hidden) whose Name equals name exactly; null when none.
    TUnitType *FindUnitType(const std::string &name) const;
    // Takes the group over and yields it, unless its name is taken: then yields null and
    // leaves group with the caller.
    TUnitType *AppendUnitType(std::unique_ptr<TUnitType> &group);
    void GetVisibleTypeNames(TStringList &list) const;

    void SaveToFile(const std::string &fileName) const;
    void LoadFromFile(const std::string &fileName);
};

// Whether the element carries an attribute of exactly that name.
bool NodeHasAttribute(const vcl::XmlNode &node, const std::string &name);
