// A dispatch table reached through the system's VARIANTs and DISPPARAMS, as
// a scripting host calls it: names, property get and put (also through a
// reference, as VBScript passes variables), an indexed property, a method,
// text both ways, and the standard refusals.
#include <gtest/gtest.h>

#include <string>

#include "DispatchBridge.h"
#include "bridge_test_table.h"

namespace {

// These ids must match the ones MakeBridgeTestTable gives each member.
constexpr DISPID kTimebase = 20;
constexpr DISPID kPort = 29;
constexpr DISPID kVoltDiv = 17;
constexpr DISPID kConnect = 1;

// The state is declared before the table, so it is built before the lambdas capture it and
// destroyed after the table.
struct Fixture {
    BridgeTestState state;
    BridgeTable table = MakeBridgeTestTable(state);

    HRESULT Put(DISPID id, VARIANT value, VARIANT *index = nullptr) {
        // DISPPARAMS lists arguments backwards: the new value sits at index 0 and any index
        // argument after it.
        VARIANT args[2];
        args[0] = value;  // the new value comes first (arguments run backwards)
        UINT count = 1;
        if (index) {
            args[1] = *index;
            count = 2;
        }
        // The one named argument, DISPID_PROPERTYPUT, marks args[0] as the value being put.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{args, &named, count, 1};
        UINT arg_error = 99;
        return qdr615win::TableInvoke(*table, id, DISPATCH_PROPERTYPUT, &params, nullptr,
                                      &arg_error);
    }
    HRESULT Get(DISPID id, VARIANT &out, VARIANT *index = nullptr, UINT count = 0) {
        // Index arguments, if any, go in unnamed; count must say how many VARIANTs `index` points
        // at.
        DISPPARAMS params{index, nullptr, count, 0};
        UINT arg_error = 0;
        return qdr615win::TableInvoke(*table, id, DISPATCH_PROPERTYGET, &params, &out, &arg_error);
    }
};

VARIANT I2(short value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I2;
    V_I2(&v) = value;
    return v;
}
VARIANT R8(double value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_R8;
    V_R8(&v) = value;
    return v;
}
// The BSTR is allocated here, so the caller must free it with VariantClear.
VARIANT Text(const wchar_t *text) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(text);
    return v;
}

// Lookup ignores case, and an unknown name must overwrite the 12345 sentinel with DISPID_UNKNOWN.
TEST(DispatchBridge, NamesWithoutRegardToCaseAndUnknownNames) {
    Fixture f;
    struct Case {
        const wchar_t *name;
        HRESULT hr;
        DISPID id;
    } cases[] = {
        {L"Timebase", S_OK, kTimebase},
        {L"TIMEBASE", S_OK, kTimebase},
        {L"voltdiv", S_OK, kVoltDiv},
        {L"Connect", S_OK, kConnect},
        {L"Nothing", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Case &c : cases) {
        // The lookup takes non-const LPOLESTR pointers, so the literal's constness is cast away.
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 12345;
        EXPECT_EQ(qdr615win::TableIdsOfNames(*f.table, &name, 1, &id), c.hr) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
}

// A stored value of 7 means the put was refused and the timebase kept its starting value.
TEST(DispatchBridge, PutsConvertWhatHostsPassAndRefuseWhatDoesNotFit) {
    struct Case {
        const char *what;
        VARIANT value;
        HRESULT hr;
        uint32_t stored;
    } cases[] = {
        {"a small integer (VT_I2)", I2(10), S_OK, 10},
        {"a double that is whole", R8(12.0), S_OK, 12},
        {"decimal text", Text(L"33"), S_OK, 33},
        {"words", Text(L"fast"), DISP_E_TYPEMISMATCH, 7},
        {"a negative number for an unsigned property", I2(-1), DISP_E_OVERFLOW, 7},
        {"a double beyond 32 bits", R8(1e12), DISP_E_OVERFLOW, 7},
    };
    for (Case &c : cases) {
        // A fresh fixture for each case, so a refused put is compared with the untouched 7 and not
        // with an earlier case's result.
        Fixture f;
        EXPECT_EQ(f.Put(kTimebase, c.value), c.hr) << c.what;
        EXPECT_EQ(f.state.timebase, c.stored) << c.what;
        // Frees the BSTR of the text cases; for the numeric ones it only resets the VARIANT.
        VariantClear(&c.value);
    }
}

TEST(DispatchBridge, AVariableByReferenceIsFollowed) {
    Fixture f;
    VARIANT inner = I2(21);
    VARIANT ref;
    VariantInit(&ref);
    // VT_BYREF | VT_VARIANT points at another VARIANT, so the bridge has to follow the pointer to
    // reach the 21 in inner.
    V_VT(&ref) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&ref) = &inner;
    EXPECT_EQ(f.Put(kTimebase, ref), S_OK);
    EXPECT_EQ(f.state.timebase, 21u);
}

TEST(DispatchBridge, GetsComeBackInTheDeclaredTypes) {
    Fixture f;
    VARIANT out;
    ASSERT_EQ(f.Get(kTimebase, out), S_OK);
    EXPECT_EQ(V_VT(&out), VT_UI4);
    EXPECT_EQ(V_UI4(&out), 7u);

    // Channel 2 reads volt_div[1], so the get must return 4 typed VT_UI1.
    VARIANT channel = I2(2);
    ASSERT_EQ(f.Get(kVoltDiv, out, &channel, 1), S_OK);
    EXPECT_EQ(V_VT(&out), VT_UI1);
    EXPECT_EQ(V_UI1(&out), 4);

    VARIANT value = I2(9);
    ASSERT_EQ(f.Put(kVoltDiv, value, &channel), S_OK);
    EXPECT_EQ(f.state.volt_div[1], 9);
    // Channel 1's 3 is still there, so the put reached only the indexed element.
    EXPECT_EQ(f.state.volt_div[0], 3);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // A null arg-error pointer is passed here, and the call must still succeed.
    ASSERT_EQ(qdr615win::TableInvoke(*f.table, kConnect, DISPATCH_METHOD, &none, &out, nullptr),
              S_OK);
    EXPECT_EQ(V_VT(&out), VT_BOOL);
    EXPECT_EQ(V_BOOL(&out), VARIANT_TRUE);
    EXPECT_EQ(f.state.connects, 1);
}

TEST(DispatchBridge, TextBothWays) {
    Fixture f;
    // The non-ASCII character checks that text survives both the BSTR to u16string conversion and
    // the way back.
    VARIANT port = Text(L"COM7\u00e4");
    ASSERT_EQ(f.Put(kPort, port), S_OK);
    VariantClear(&port);
    EXPECT_EQ(f.state.port, u"COM7\u00e4");
    VARIANT out;
    ASSERT_EQ(f.Get(kPort, out), S_OK);
    ASSERT_EQ(V_VT(&out), VT_BSTR);
    // The length comes from SysStringLen, so the whole BSTR is compared and not just the text up
    // to a null.
    EXPECT_EQ(std::wstring(V_BSTR(&out), SysStringLen(V_BSTR(&out))), L"COM7\u00e4");
    VariantClear(&out);
}

TEST(DispatchBridge, StandardRefusals) {
    Fixture f;
    VARIANT out;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // No member of the table has DISPID 999.
    EXPECT_EQ(qdr615win::TableInvoke(*f.table, 999, DISPATCH_PROPERTYGET, &none, &out, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // An indexed property without its index, a plain one with an extra argument.
    EXPECT_EQ(f.Get(kVoltDiv, out), DISP_E_BADPARAMCOUNT);
    VARIANT extra = I2(1);
    EXPECT_EQ(f.Get(kTimebase, out, &extra, 1), DISP_E_BADPARAMCOUNT);
    // A put without the named value.
    VARIANT value = I2(3);
    // The value is passed without DISPID_PROPERTYPUT as a named argument, so the bridge must
    // refuse the put and keep 7.
    DISPPARAMS unnamed{&value, nullptr, 1, 0};
    EXPECT_EQ(qdr615win::TableInvoke(*f.table, kTimebase, DISPATCH_PROPERTYPUT, &unnamed, nullptr,
                                     nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(f.state.timebase, 7u);
}

}  // namespace
