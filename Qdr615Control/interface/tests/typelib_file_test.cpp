// The type library widl compiles from qdr615-idl's output, read back from the
// file: the library, its three types and every member hold what the interface
// description says, in the places hosts expect them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qdr615control/automation_interface.h"
#include "typelib_file.h"

namespace {

namespace ai = qdr615::automation;

// VARTYPE numbers as the reader reports them: a put accessor's result must be VT_VOID, and an
// index parameter must be VT_UI4.
constexpr std::uint16_t VT_VOID = 24, VT_UI4 = 19;
// Invoke kinds are distinct bit values, so the lookup below can tell apart a getter and a setter
// that share one DISPID.
constexpr std::uint16_t METHOD = 1, GET = 2, PUT = 4;

// Renders an identifier in the form the reader's guid strings are compared against: uppercase hex
// in 8-4-4-4-12 groups with no braces, 36 characters that fit the 40-byte buffer with its
// terminator.
std::string guid_text(const ai::Identifier &id) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(id.data1), id.data2, id.data3, id.data4[0], id.data4[1],
                  id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
    return text;
}

// Reads the whole file as one byte string. A path that cannot be opened yields an empty string,
// which the reader refuses, so SetUp then fails naming that path.
std::string file_bytes(const char *path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// One compiled library per platform: the name shown in test names, the file path supplied by the
// build, and the SYSKIND value the file must declare.
struct Built {
    const char *name;
    const char *path;
    std::uint32_t syskind;
    // Lets gtest print the build's name in failure messages instead of the struct's raw bytes.
    friend void PrintTo(const Built &built, std::ostream *out) { *out << built.name; }
};
const Built kBuilt[] = {{"Win64", QDR615_TYPELIB_64, 3}, {"Win32", QDR615_TYPELIB_32, 1}};

class TypeLibraryFile : public ::testing::TestWithParam<Built> {
protected:
    // The ASSERTs stop each test before lib_ is used. Requiring exactly three types lets
    // control(), events() and lib_.types[2] index without a bounds check.
    void SetUp() override {
        auto read = typelib_file::read(file_bytes(GetParam().path));
        ASSERT_TRUE(read) << GetParam().path;
        lib_ = std::move(*read);
        ASSERT_EQ(lib_.types.size(), 3u);
    }
    // The positions follow the order of the types in the file: dispatch interface, event
    // interface, then coclass, as the first test checks.
    const typelib_file::Type &control() const { return lib_.types[0]; }
    const typelib_file::Type &events() const { return lib_.types[1]; }

    typelib_file::Library lib_;
};

TEST_P(TypeLibraryFile, LibraryAndTypesCarryTheDescribedAttributes) {
    const ai::TypeLibraryAttributes &want = ai::kTypeLibrary;
    EXPECT_EQ(lib_.name, want.name);
    EXPECT_EQ(lib_.guid, guid_text(ai::LIBID_Qdr615ControlLib));
    EXPECT_EQ(lib_.locale, want.locale);
    EXPECT_EQ(lib_.major, want.major);
    EXPECT_EQ(lib_.minor, want.minor);
    EXPECT_EQ(lib_.flags, 0x2) << "LIBFLAG_FCONTROL";
    EXPECT_EQ(lib_.syskind, GetParam().syskind);
    EXPECT_EQ(lib_.help, want.help);
    EXPECT_EQ(lib_.help_file, want.help_file);

    // Kind 4 is TKIND_DISPATCH and 5 is TKIND_COCLASS. Flags 0x1000 is TYPEFLAG_FDISPATCHABLE, and
    // 0x2 | 0x20 is TYPEFLAG_FCANCREATE with TYPEFLAG_FCONTROL.
    const struct {
        std::uint32_t kind;
        std::string_view name;
        const ai::Identifier &guid;
        std::uint16_t flags;
        std::string_view help;
    } types[] = {
        {4, want.dispatch_name, ai::DIID__DQdr615Control, 0x1000, want.dispatch_help},
        {4, want.events_name, ai::DIID__DQdr615ControlEvents, 0x1000, want.events_help},
        {5, want.coclass_name, ai::CLSID_Qdr615Control, 0x2 | 0x20, want.coclass_help},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const typelib_file::Type &type = lib_.types[i];
        EXPECT_EQ(type.kind, types[i].kind) << type.name;
        EXPECT_EQ(type.name, types[i].name);
        EXPECT_EQ(type.guid, guid_text(types[i].guid)) << type.name;
        EXPECT_EQ(type.flags, types[i].flags) << type.name;
        EXPECT_EQ(type.help, types[i].help) << type.name;
    }
    const typelib_file::Type &coclass = lib_.types[2];
    // The coclass must list the dispatch interface first and the event interface second, each with
    // its implementation flags.
    ASSERT_EQ(coclass.implemented.size(), 2u);
    EXPECT_EQ(coclass.implemented[0].name, want.dispatch_name);
    EXPECT_EQ(coclass.implemented[0].flags, 1u) << "default";
    EXPECT_EQ(coclass.implemented[1].name, want.events_name);
    EXPECT_EQ(coclass.implemented[1].flags, 3u) << "default, source";
}

// The places of the members as hosts that import the library see them.
TEST_P(TypeLibraryFile, MembersStandInTheirSections) {
    // Only read-write plain properties are stored as variables. Accessors and methods are
    // functions, so a name appears twice when one property has both a getter and a setter.
    std::vector<std::string> variables, functions;
    for (const auto &v : control().variables)
        variables.push_back(v.name);
    for (const auto &f : control().functions)
        functions.push_back(f.name);
    EXPECT_EQ(variables,
              (std::vector<std::string>{
                  "ComPort",       "Hold",          "AutoRange",   "ChannelMode",    "TriggerEdge",
                  "TriggerLLimit", "TriggerULimit", "TriggerMode", "TriggerChannel", "TriggerLevel",
                  "Timebase",      "VDivCh1",       "VDivCh2",     "YPosCh1",        "YPosCh2",
                  "InpCouplCh1",   "InpCouplCh2",   "GroundCh1",   "GroundCh2",      "Port",
                  "StatusText"}));
    EXPECT_EQ(functions,
              (std::vector<std::string>{
                  "AboutBox", "Connect", "Disconnect", "Beep", "RequestSettings", "InputCoupling",
                  "InputCoupling", "ProbeMode", "ProbeMode", "YPos", "YPos", "VoltDiv", "VoltDiv",
                  "ChanYPos", "ChanYPos", "LinkState", "SampleFrames"}));
}

// Every described member appears with its DISPID, kind, types and help string,
// and nothing else does.
TEST_P(TypeLibraryFile, EveryMemberHasItsDispidKindAndTypes) {
    // The expected counts grow as each described member is checked. Comparing them with the stored
    // counts at the end shows that nothing undescribed is in the library.
    std::size_t variables = 0, functions = 0;
    // A lookup by DISPID and invoke kind together, because a property's getter and setter share
    // one DISPID.
    auto function = [&](std::int32_t dispid, std::uint16_t kind) -> const typelib_file::Function * {
        for (const auto &f : control().functions)
            if (f.dispid == dispid && f.invoke_kind == kind)
                return &f;
        return nullptr;
    };
    for (const ai::Member &m : ai::kMembers) {
        SCOPED_TRACE(std::string(m.name));
        const auto type = static_cast<std::uint16_t>(m.type);
        const std::string property_help = "property " + std::string(m.name);
        // A read-write plain property must be a variable, found by DISPID alone, with no accessor
        // functions.
        if (m.kind == ai::MemberKind::property && !m.read_only) {
            ++variables;
            const typelib_file::Variable *found = nullptr;
            for (const auto &v : control().variables)
                if (v.dispid == m.dispid)
                    found = &v;
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name, m.name);
            EXPECT_EQ(found->type, type);
            continue;
        }
        if (m.kind == ai::MemberKind::method) {
            ++functions;
            const auto *f = function(m.dispid, METHOD);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->name, m.name);
            EXPECT_EQ(f->result, type);
            EXPECT_TRUE(f->params.empty());
            // Members with negative DISPIDs must have an empty help string, while the others have
            // "method " followed by their name.
            EXPECT_EQ(f->help, m.dispid < 0 ? "" : "method " + std::string(m.name));
            continue;
        }
        // Only indexed properties and read-only plain properties get past this point. Both become
        // a getter function, and the getter takes the index only when the property is indexed.
        const bool indexed = m.kind == ai::MemberKind::indexed_property;
        ++functions;
        const auto *get = function(m.dispid, GET);
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get->name, m.name);
        EXPECT_EQ(get->result, type);
        EXPECT_EQ(get->help, property_help);
        ASSERT_EQ(get->params.size(), indexed ? 1u : 0u);
        if (indexed) {
            EXPECT_EQ(get->params[0].name, ai::kIndexName);
            EXPECT_EQ(get->params[0].type, VT_UI4);
        }
        // A read-only property must have no put accessor at that DISPID.
        if (m.read_only) {
            EXPECT_EQ(function(m.dispid, PUT), nullptr);
            continue;
        }
        // Read-write plain properties were handled as variables, so only indexed properties reach
        // this point. Their put therefore takes the index first and the new value second.
        ++functions;
        const auto *put = function(m.dispid, PUT);
        ASSERT_NE(put, nullptr);
        EXPECT_EQ(put->name, m.name);
        EXPECT_EQ(put->result, VT_VOID);
        EXPECT_EQ(put->help, property_help);
        ASSERT_EQ(put->params.size(), 2u);
        EXPECT_EQ(put->params[0].name, ai::kIndexName);
        EXPECT_EQ(put->params[0].type, VT_UI4);
        EXPECT_EQ(put->params[1].name, "") << "the new value carries no name";
        EXPECT_EQ(put->params[1].type, type);
    }
    // Equality with the counts gathered above rules out extra or duplicate members.
    EXPECT_EQ(control().variables.size(), variables);
    EXPECT_EQ(control().functions.size(), functions);
}

TEST_P(TypeLibraryFile, EventsAreMethodsWithoutParameters) {
    EXPECT_TRUE(events().variables.empty());
    // Events must appear in the same order as kEvents, with the same names and DISPIDs.
    ASSERT_EQ(events().functions.size(), std::size(ai::kEvents));
    for (std::size_t i = 0; i < std::size(ai::kEvents); ++i) {
        const typelib_file::Function &f = events().functions[i];
        EXPECT_EQ(f.name, ai::kEvents[i].name);
        EXPECT_EQ(f.dispid, ai::kEvents[i].dispid);
        EXPECT_EQ(f.invoke_kind, METHOD);
        EXPECT_EQ(f.result, VT_VOID);
        EXPECT_TRUE(f.params.empty());
    }
}

// Each instance is named after its build, giving test names ending in Win64 or Win32.
INSTANTIATE_TEST_SUITE_P(Widl, TypeLibraryFile, ::testing::ValuesIn(kBuilt),
                         [](const auto &info) { return std::string(info.param.name); });

// The reader refuses what is not a type library, and a library cut short,
// rather than reading past the end.
TEST(TypeLibraryFileReader, RefusesWhatIsNotAWholeLibrary) {
    // The untruncated file is shown to read first, so each refusal below comes from the change to
    // the bytes and not from an unreadable file.
    const std::string whole = file_bytes(QDR615_TYPELIB_64);
    ASSERT_TRUE(typelib_file::read(whole));
    // The cases are empty input, the bare signature, the IDL source text, a short prefix, and half
    // of the library.
    const std::string cases[] = {
        "",
        "MSFT",
        file_bytes(QDR615_IDL_FILE),
        whole.substr(0, 0x54),
        whole.substr(0, whole.size() / 2),
    };
    for (const std::string &bytes : cases)
        EXPECT_FALSE(typelib_file::read(bytes)) << bytes.size() << " bytes";
}

}  // namespace
