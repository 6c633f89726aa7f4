// The interface's member list, the type library built from it and the
// control's dispatch table agree: every member of any of them is in the other
// two with the same name, DISPID, kind, type and parameters, and the table
// has the accessors the list promises (a put exactly where it may be written).
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CQdr615Ctrl.h"
#include "Qdr615TypeLib.h"
#include "com/type_info.h"
#include "qdr615control/automation_guids.h"
#include "test_support/qt_application.h"

namespace {

namespace ai = qdr615::automation;
using com::VarType;

std::string Describe(std::string_view kind, std::string_view name, com::DispId id, VarType type,
                     const std::vector<com::ParamDesc> &params) {
    std::ostringstream text;
    text << kind << ' ' << name << " #" << id << " : " << type << " (";
    for (const com::ParamDesc &p : params)
        text << p.name << ':' << p.type << ' ';
    text << ')';
    return text.str();
}

// One line per invocable shape: a plain property, a method, or each half of an
// indexed property; a read-only property is its get alone.
std::multiset<std::string> ListShapes() {
    std::multiset<std::string> shapes;
    const std::vector<com::ParamDesc> index{{std::string(ai::kIndexName), com::VT_UI4}};
    for (const ai::Member &m : ai::kMembers) {
        const auto type = static_cast<VarType>(m.type);
        switch (m.kind) {
            case ai::MemberKind::method:
                shapes.insert(Describe("method", m.name, m.dispid, type, {}));
                break;
            case ai::MemberKind::property:
                shapes.insert(
                    Describe(m.read_only ? "get" : "property", m.name, m.dispid, type, {}));
                break;
            case ai::MemberKind::indexed_property:
                shapes.insert(Describe("get", m.name, m.dispid, type, index));
                if (!m.read_only) {
                    std::vector<com::ParamDesc> put = index;
                    put.push_back({"", type});
                    shapes.insert(Describe("put", m.name, m.dispid, com::VT_VOID, put));
                }
                break;
        }
    }
    return shapes;
}

// What the table can answer: a member without a get (or a method without a
// body) answers nothing, and shows as such.
std::multiset<std::string> TableShapes(const com::DispatchTable &table) {
    std::multiset<std::string> shapes;
    for (const com::Member &m : table.members()) {
        if (!m.get) {
            shapes.insert(Describe("no accessor", m.name, m.id, m.type, m.params));
        } else if (m.kind == com::Member::Kind::method) {
            shapes.insert(
                Describe(m.put ? "method with a put" : "method", m.name, m.id, m.type, m.params));
        } else if (m.params.empty()) {
            shapes.insert(Describe(m.put ? "property" : "get", m.name, m.id, m.type, {}));
        } else {
            shapes.insert(Describe("get", m.name, m.id, m.type, m.params));
            if (m.put) {
                std::vector<com::ParamDesc> put_params = m.params;
                put_params.push_back({"", m.type});
                shapes.insert(Describe("put", m.name, m.id, com::VT_VOID, put_params));
            }
        }
    }
    return shapes;
}

std::multiset<std::string> LibraryShapes(const com::TypeDesc &type) {
    std::multiset<std::string> shapes;
    for (const com::PropertyDesc &p : type.properties)
        shapes.insert(Describe("property", p.name, p.id, p.type, {}));
    for (const com::FunctionDesc &f : type.functions) {
        const char *kind = f.kind == com::DISPATCH_METHOD        ? "method"
                           : f.kind == com::DISPATCH_PROPERTYGET ? "get"
                           : f.kind == com::DISPATCH_PROPERTYPUT ? "put"
                                                                 : "other";
        shapes.insert(Describe(kind, f.name, f.id, f.result, f.params));
    }
    return shapes;
}

void ExpectSame(const std::multiset<std::string> &a, std::string_view a_name,
                const std::multiset<std::string> &b, std::string_view b_name) {
    for (const std::string &shape : a)
        EXPECT_EQ(b.count(shape), a.count(shape))
            << a_name << " has, " << b_name << " not: " << shape;
    for (const std::string &shape : b)
        EXPECT_EQ(a.count(shape), b.count(shape))
            << b_name << " has, " << a_name << " not: " << shape;
}

TEST(AutomationMembers, ListTypeLibraryAndDispatchTableDeclareTheSameMembers) {
    const auto library = Qdr615TypeLibrary();
    ASSERT_TRUE(library);
    const auto info = library->type_info_of(qdr615::guids::DIID__DQdr615Control);
    ASSERT_TRUE(info);
    CQdr615Ctrl control;
    const com::DispatchTable table = control.BuildDispatchTable();

    const std::multiset<std::string> listed = ListShapes();
    ExpectSame(listed, "member list", LibraryShapes(info->desc()), "type library");
    ExpectSame(listed, "member list", TableShapes(table), "dispatch table");
}

// A DISPID or a name (in any case) leads to exactly one member, in the list and
// in the table alike.
TEST(AutomationMembers, EachDispidAndNameLeadsToOneMember) {
    CQdr615Ctrl control;
    const com::DispatchTable table = control.BuildDispatchTable();
    ASSERT_EQ(table.members().size(), std::size(ai::kMembers));
    std::set<com::DispId> ids;
    std::set<std::string> names;
    for (const ai::Member &m : ai::kMembers) {
        SCOPED_TRACE(std::string(m.name));
        EXPECT_TRUE(ids.insert(m.dispid).second) << "DISPID " << m.dispid << " twice";
        std::string lower(m.name);
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << "name twice";
        EXPECT_EQ(ai::find_member(m.dispid), &m);
        EXPECT_EQ(ai::find_member(lower), &m);
        ASSERT_NE(table.find(lower), nullptr);
        EXPECT_EQ(table.find(lower)->id, m.dispid);
    }
    EXPECT_EQ(ai::find_member(0), nullptr);
    EXPECT_EQ(ai::find_member("Ports"), nullptr);
}

}  // namespace
