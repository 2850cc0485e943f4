#pragma once
// The unit catalogue: units, unit groups and the catalogue that owns them, with the
// catalogue file Unit.XML. Plain C++; texts are UTF-8.
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vcl {
class XmlNode;
}

class TNameIndex;

// The name of a unit or group: a text that keeps the name index of the list holding its
// object in step, so that a rename through the field is seen by every later lookup.
class TName {
public:
    TName() = default;
    TName(std::string text) : Text(std::move(text)) {}
    TName(const char *text) : Text(text) {}
    TName(const TName &other) : Text(other.Text) {}
    TName &operator=(const TName &other) { return *this = other.Text; }
    TName &operator=(const char *text) { return *this = std::string(text); }
    TName &operator=(std::string text);
    ~TName() = default;

    operator const std::string &() const { return Text; }
    const std::string &str() const { return Text; }

    friend bool operator==(const TName &a, const TName &b) { return a.Text == b.Text; }
    friend bool operator==(const TName &a, const std::string &b) { return a.Text == b; }
    friend bool operator==(const TName &a, const char *b) { return a.Text == b; }
    friend std::string operator+(const TName &a, const std::string &b) { return a.Text + b; }
    friend std::string operator+(const std::string &a, const TName &b) { return a + b.Text; }
    friend std::string operator+(const TName &a, const char *b) { return a.Text + b; }
    friend std::string operator+(const char *a, const TName &b) { return a + b.Text; }
    friend std::ostream &operator<<(std::ostream &out, const TName &name) { return out << name.Text; }

private:
    friend class TNameIndex;
    std::string Text;
    TNameIndex *Index = nullptr; // of the list that holds the object
    const void *Item = nullptr;  // the object
};

// The objects of one list by name. A name may stand more than once after a rename.
class TNameIndex {
public:
    void Add(TName &name, const void *item);
    void Remove(TName &name);
    void Clear() { Items.clear(); }
    // Every object of that name, in no order.
    auto Find(const std::string &name) const { return Items.equal_range(name); }

private:
    friend class TName;
    // Keys view the Text of the names, which stay in their objects while listed.
    std::unordered_multimap<std::string_view, const void *> Items;
};

// An ordered list that owns its entries and finds them by name: Delete and Clear free,
// Move frees nothing.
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
    void Delete(int index)
    {
        const size_t i = checked(index);
        Index->Remove(Items[i]->Name);
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void Move(int from, int to)
    {
        const size_t f = checked(from), t = checked(to);
        auto item = std::move(Items[f]);
        Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(f));
        Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(t), std::move(item));
    }
    void Clear()
    {
        Index->Clear();
        Items.clear();
    }
    void Add(std::unique_ptr<T> item)
    {
        Items.push_back(nullptr);
        try {
            Index->Add(item->Name, item.get());
        } catch (...) {
            Items.pop_back();
            throw;
        }
        Items.back() = std::move(item);
    }
    // Exchanges the entries of the two lists.
    void Swap(TOwnedList &other) noexcept
    {
        Items.swap(other.Items);
        Index.swap(other.Index);
    }
    // The first entry whose Name equals name; null when there is none.
    T *Find(const std::string &name) const
    {
        const auto [first, last] = Index->Find(name);
        if (first == last)
            return nullptr;
        if (std::next(first) == last)
            return static_cast<T *>(const_cast<void *>(first->second));
        for (const auto &item : Items)
            if (item->Name == name)
                return item.get();
        return nullptr;
    }

private:
    size_t checked(int index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= Items.size())
            throw std::out_of_range("list index out of bounds");
        return static_cast<size_t>(index);
    }
    std::vector<std::unique_ptr<T>> Items;
    std::unique_ptr<TNameIndex> Index = std::make_unique<TNameIndex>(); // stays put when lists swap
};

// The string list that the name lists are filled into.
using TStringList = std::vector<std::string>;

class TUnit {
public:
    TName Name = "未知单位";
    double Dynameter = 1.0;
    std::string Remark;
};

class TUnitType {
public:
    TOwnedList<TUnit> Units;
    TName Name = "未知类型";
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
