/*
 * Tests the unit catalogue (TManager, TUnitType and TUnit) without any window: default values,
 * exact name lookup, the ownership handoff of AppendUnit and AppendUnitType, name lists, and the
 * list operations Move, Delete and Clear. Helpers build units and groups as unique_ptrs. The
 * Append calls take the pointer by reference and null it only when they accept the object.
 */
#include "Unitmanager.h"

#include <gtest/gtest.h>

namespace {

// The rate defaults to 1.0, the value a fresh TUnit already has.
std::unique_ptr<TUnit> unit(const std::string &name, double rate = 1.0)
{
    auto u = std::make_unique<TUnit>();
    u->Name = name;
    u->Dynameter = rate;
    return u;
}

std::unique_ptr<TUnitType> group(const std::string &name, bool visible = true)
{
    auto g = std::make_unique<TUnitType>();
    g->Name = name;
    g->Visible = visible;
    return g;
}

// Returns the group's address within m, or nullptr when the name is taken; a refused group is
// freed with g when this helper returns.
TUnitType *append(TManager &m, const std::string &name, bool visible = true)
{
    auto g = group(name, visible);
    return m.AppendUnitType(g);
}

TEST(Catalogue, Defaults)
{
    TManager m;
    EXPECT_EQ(m.UnitTypes.Count(), 0);
    EXPECT_EQ(m.CopyRight, "Torvane软件公司");
    EXPECT_EQ(m.Version, "1.0");
    EXPECT_EQ(m.Remark, "");
    EXPECT_FALSE(m.IsAtTop);

    TUnitType g;
    EXPECT_EQ(g.Units.Count(), 0);
    EXPECT_EQ(g.Name, "未知类型");
    EXPECT_EQ(g.InternationalUnit, "");
    EXPECT_EQ(g.Remark, "");
    EXPECT_TRUE(g.Visible);

    TUnit u;
    EXPECT_EQ(u.Name, "未知单位");
    EXPECT_EQ(u.Dynameter, 1.0);
    EXPECT_EQ(u.Remark, "");
}

TEST(Catalogue, LookupIsExactAndFindsTheFirst)
{
    TUnitType g;
    EXPECT_EQ(g.FindUnit("米"), nullptr);
    // A unit with an empty name is accepted, and an empty lookup finds it.
    auto a = unit("Meter"), empty = unit("");
    TUnit *meter = a.get(), *blank = empty.get();
    ASSERT_TRUE(g.AppendUnit(a));
    ASSERT_TRUE(g.AppendUnit(empty));
    EXPECT_EQ(a, nullptr) << "a taken unit belongs to the group";
    EXPECT_EQ(g.FindUnit("Meter"), meter);
    // Lookup is exact: a change of case or a trailing space misses.
    EXPECT_EQ(g.FindUnit("meter"), nullptr);
    EXPECT_EQ(g.FindUnit("Meter "), nullptr);
    EXPECT_EQ(g.FindUnit(""), blank);
}

TEST(Catalogue, RefusedAppendLeavesTheObjectWithItsCreator)
{
    TManager m;
    TUnitType *length = append(m, "长度");
    append(m, "隐藏", false);

    auto again = group("隐藏");
    // The name check also covers hidden groups, so Visible matters only to the name lists.
    EXPECT_EQ(m.AppendUnitType(again), nullptr) << "a hidden group's name is taken too";
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m.UnitTypes.Count(), 2);
    EXPECT_EQ(m.FindUnitType("隐藏"), m.UnitTypes[1]);

    auto m1 = unit("米"), m2 = unit("米", 2);
    ASSERT_TRUE(length->AppendUnit(m1));
    // The refused duplicate stays with the test, and the first unit keeps its rate of 1.0.
    EXPECT_FALSE(length->AppendUnit(m2));
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(length->Units.Count(), 1);
    EXPECT_EQ(length->Units[0]->Dynameter, 1.0);

    auto other = unit("米");
    EXPECT_TRUE(m.UnitTypes[1]->AppendUnit(other)) << "units of other groups may share a name";
}

TEST(Catalogue, NameListsReplaceWhatTheListHeld)
{
    TManager m;
    // Starting from a list holding "old" shows that each call empties the list before filling it.
    TStringList names{"old"};
    m.GetVisibleTypeNames(names);
    EXPECT_TRUE(names.empty());

    append(m, "A");
    append(m, "B", false);
    append(m, "C");
    m.GetVisibleTypeNames(names);
    EXPECT_EQ(names, (TStringList{"A", "C"}));

    m.UnitTypes[0]->Visible = false;
    m.UnitTypes[2]->Visible = false;
    m.GetVisibleTypeNames(names);
    EXPECT_TRUE(names.empty());

    TUnitType *g = m.UnitTypes[1];
    names = {"old"};
    g->GetUnitNames(names);
    EXPECT_TRUE(names.empty());
    for (const char *n : {"x", "y", "z"}) {
        auto u = unit(n);
        g->AppendUnit(u);
    }
    g->GetUnitNames(names);
    EXPECT_EQ(names, (TStringList{"x", "y", "z"}));
}

TEST(Catalogue, MoveKeepsEveryGroupAndDeleteRemovesByPosition)
{
    TManager m;
    for (const char *n : {"A", "B", "C"})
        append(m, n);
    TUnitType *a = m.UnitTypes[0];
    // Trace: A,B,C; Move(0,2) gives B,C,A; Move(2,1) gives B,A,C.
    m.UnitTypes.Move(0, 2);
    m.UnitTypes.Move(2, 1);
    ASSERT_EQ(m.UnitTypes.Count(), 3);
    EXPECT_EQ(m.UnitTypes[1], a);
    EXPECT_EQ(m.UnitTypes.IndexOf(a), 1);
    EXPECT_EQ(m.UnitTypes[0]->Name, "B");
    EXPECT_EQ(m.UnitTypes[2]->Name, "C");
    // Index 3 is one past the end of three groups, so Move throws out_of_range.
    EXPECT_THROW(m.UnitTypes.Move(0, 3), std::out_of_range);

    // Delete(1) removes A by position; neither IndexOf nor a lookup finds it afterwards.
    m.UnitTypes.Delete(1);
    EXPECT_EQ(m.UnitTypes.IndexOf(a), -1);
    EXPECT_EQ(m.FindUnitType("A"), nullptr);
    m.UnitTypes.Clear();
    EXPECT_EQ(m.UnitTypes.Count(), 0);
}

TEST(Catalogue, LookupsFollowRenamesMovesAndDeletes)
{
    TManager m;
    for (const char *n : {"A", "B", "C"})
        append(m, n);
    TUnitType *a = m.UnitTypes[0], *b = m.UnitTypes[1], *c = m.UnitTypes[2];

    // Lookups read the current names, so a rename takes effect at once: "B" is gone and "A" finds
    // the earlier of the two groups.
    b->Name = "A"; // two equal names: every lookup yields the first
    EXPECT_EQ(m.FindUnitType("A"), a);
    EXPECT_EQ(m.FindUnitType("B"), nullptr);
    EXPECT_EQ(append(m, "A"), nullptr);
    // Move(1,0) puts b first, so "A" now finds b; deleting b makes a the first match again.
    m.UnitTypes.Move(1, 0);
    EXPECT_EQ(m.FindUnitType("A"), b);
    m.UnitTypes.Delete(0);
    EXPECT_EQ(m.FindUnitType("A"), a);
    a->Name = std::string("Z");
    EXPECT_EQ(m.FindUnitType("A"), nullptr);
    EXPECT_EQ(m.FindUnitType("Z"), a);
    // a's old name is free after the rename; the new group lands at index 2, behind Z and C.
    const TUnitType *retaken = append(m, "A");
    EXPECT_EQ(retaken, m.UnitTypes[2]) << "a freed name can be taken again";

    for (const char *n : {"x", "y"}) {
        auto u = unit(n);
        c->AppendUnit(u);
    }
    TUnit *x = c->Units[0], *y = c->Units[1];
    // The same holds for units: with two units named "x", the first one is found.
    y->Name = x->Name;
    EXPECT_EQ(c->FindUnit("x"), x);
    EXPECT_EQ(c->FindUnit("y"), nullptr);
    auto again = unit("x");
    EXPECT_FALSE(c->AppendUnit(again));
    c->Units.Delete(0);
    EXPECT_EQ(c->FindUnit("x"), y);
    x = nullptr;

    // A copy is in no list, so renaming it changes no lookup in c.
    TUnit copy = *y; // a copy belongs to no list
    copy.Name = "w";
    EXPECT_EQ(c->FindUnit("x"), y);
    EXPECT_EQ(c->FindUnit("w"), nullptr);

    // Clear frees every name, so "Z" can be appended again.
    m.UnitTypes.Clear();
    EXPECT_EQ(m.FindUnitType("Z"), nullptr);
    EXPECT_NE(append(m, "Z"), nullptr);
}

} // namespace
