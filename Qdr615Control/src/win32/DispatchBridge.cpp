// Our layer first: see DispatchBridge.h.
#include "com/dispatch_table.h"
#include "com/variant.h"
//
#include "DispatchBridge.h"

#include <oleauto.h>

#include <string>
#include <string_view>
#include <vector>

namespace qdr615win {

// Converts in one pass: it unwraps at most one reference to another VARIANT, then switches on the
// base type with the VT_BYREF bit masked off. Types the layer knows are copied directly, and any
// other type is handed to the system's conversion to VT_I4. On failure, out is left as it was.
HRESULT FromVariant(const VARIANT &in, com::Variant &out) {
    const VARIANT *value = &in;
    // Only one level of VARIANT reference is followed here. A null reference cannot be read, so it
    // is refused as a type mismatch rather than dereferenced.
    if (V_VT(value) == (VT_BYREF | VT_VARIANT)) {
        value = V_VARIANTREF(value);
        if (value == nullptr) {
            return DISP_E_TYPEMISMATCH;
        }
    }
    // The switch masks the VT_BYREF bit off, so a VT_I4|VT_BYREF value lands in the VT_I4 case.
    // This flag then makes each case read through the pointer macro instead of the inline field.
    const bool byref = (V_VT(value) & VT_BYREF) != 0;
    switch (V_VT(value) & ~VT_BYREF) {
        case VT_EMPTY:
            out = com::Variant();
            return S_OK;
        case VT_I1:
            // V_I1 yields a CHAR, whose signedness depends on compiler settings, so the cast fixes
            // it as signed, for example so that 0xFF is read as -1.
            out = com::Variant::i1(static_cast<int8_t>(byref ? *V_I1REF(value) : V_I1(value)));
            return S_OK;
        case VT_I2:
            out = com::Variant::i2(byref ? *V_I2REF(value) : V_I2(value));
            return S_OK;
        case VT_I4:
            out = com::Variant::i4(byref ? *V_I4REF(value) : V_I4(value));
            return S_OK;
        case VT_INT:
            out = com::Variant::int_(byref ? *V_INTREF(value) : V_INT(value));
            return S_OK;
        case VT_UI1:
            out = com::Variant::ui1(byref ? *V_UI1REF(value) : V_UI1(value));
            return S_OK;
        case VT_UI2:
            out = com::Variant::ui2(byref ? *V_UI2REF(value) : V_UI2(value));
            return S_OK;
        case VT_UI4:
            out = com::Variant::ui4(byref ? *V_UI4REF(value) : V_UI4(value));
            return S_OK;
        case VT_UINT:
            out = com::Variant::uint_(byref ? *V_UINTREF(value) : V_UINT(value));
            return S_OK;
        case VT_BOOL:
            // Any nonzero VARIANT_BOOL counts as true, so both VARIANT_TRUE (-1) and a stray 1
            // become true.
            out = com::Variant::from_bool((byref ? *V_BOOLREF(value) : V_BOOL(value)) != 0);
            return S_OK;
        case VT_BSTR: {
            // A null BSTR is taken as empty text. SysStringLen gives the length in UTF-16 units,
            // so embedded nulls survive the copy.
            const BSTR text = byref ? *V_BSTRREF(value) : V_BSTR(value);
            out = com::Variant::bstr(std::u16string(reinterpret_cast<const char16_t *>(text),
                                                    text ? SysStringLen(text) : 0));
            return S_OK;
        }
        default:
            break;
    }
    // Other numbers (double, float, currency, 64-bit, decimal, date) as the
    // system converts them to a 32-bit integer.
    VARIANT number;
    VariantInit(&number);
    // Types not handled above, such as VT_R8, VT_CY or VT_I8, are converted by the system; for
    // example, a double 7.0 becomes 7. The const_cast only satisfies the API's signature, since
    // the source is read and the result goes into number.
    const HRESULT hr = VariantChangeType(&number, const_cast<VARIANT *>(value), 0, VT_I4);
    if (FAILED(hr)) {
        // Apart from overflow, every failure code is folded into DISP_E_TYPEMISMATCH, so callers
        // see only the two codes the header promises.
        return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    }
    // number holds a plain VT_I4, which owns no resource, so it needs no VariantClear.
    out = com::Variant::i4(V_I4(&number));
    return S_OK;
}

// out is initialised to VT_EMPTY first, so on every return, including DISP_E_TYPEMISMATCH and
// E_OUTOFMEMORY, the caller can VariantClear it. The layer's VT_INT and VT_UINT leave as VT_I4 and
// VT_UI4.
HRESULT ToVariant(const com::Variant &in, VARIANT &out) {
    VariantInit(&out);
    switch (in.type()) {
        case com::VT_EMPTY:
            return S_OK;
        case com::VT_BOOL:
            V_VT(&out) = VT_BOOL;
            V_BOOL(&out) = in.as_bool() ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        case com::VT_BSTR: {
            const std::u16string &text = in.text();
            // The length is passed explicitly, so embedded nulls are copied too. On allocation
            // failure, out stays VT_EMPTY.
            const BSTR copy = SysAllocStringLen(reinterpret_cast<const OLECHAR *>(text.data()),
                                                static_cast<UINT>(text.size()));
            if (copy == nullptr) {
                return E_OUTOFMEMORY;
            }
            V_VT(&out) = VT_BSTR;
            V_BSTR(&out) = copy;
            return S_OK;
        }
        case com::VT_I1:
            V_VT(&out) = VT_I1;
            // Only the low bits of integer() are kept, as the cast to CHAR narrows the value.
            V_I1(&out) = static_cast<CHAR>(in.integer());
            return S_OK;
        case com::VT_I2:
            V_VT(&out) = VT_I2;
            V_I2(&out) = static_cast<SHORT>(in.integer());
            return S_OK;
        case com::VT_I4:
        case com::VT_INT:
            V_VT(&out) = VT_I4;
            V_I4(&out) = in.as_i4();
            return S_OK;
        case com::VT_UI1:
            V_VT(&out) = VT_UI1;
            V_UI1(&out) = in.as_ui1();
            return S_OK;
        case com::VT_UI2:
            V_VT(&out) = VT_UI2;
            V_UI2(&out) = static_cast<USHORT>(in.integer());
            return S_OK;
        case com::VT_UI4:
        case com::VT_UINT:
            V_VT(&out) = VT_UI4;
            V_UI4(&out) = in.as_ui4();
            return S_OK;
        // VT_VOID has no VARIANT form, so it falls through to the type-mismatch return with out
        // still VT_EMPTY.
        case com::VT_VOID:
            break;
    }
    return DISP_E_TYPEMISMATCH;
}

// Converts each name to narrow text, asks the table for all ids at once, then copies every id
// back, including those the table left unknown. With count zero, null arrays are accepted and
// nothing is looked up.
HRESULT TableIdsOfNames(const com::DispatchTable &table, LPOLESTR *names, UINT count, DISPID *ids) {
    if ((names == nullptr || ids == nullptr) && count != 0) {
        return E_POINTER;
    }
    // Both vectors are sized up front and never grow, so each view keeps pointing into its string
    // for the whole table call.
    std::vector<std::string> narrow(count);
    std::vector<std::string_view> views(count);
    for (UINT i = 0; i < count; ++i) {
        // A null entry in names is looked up as the empty name instead of being dereferenced.
        const OLECHAR *name = names[i] ? names[i] : L"";
        narrow[i] = com::narrow(reinterpret_cast<const char16_t *>(name));
        views[i] = narrow[i];
    }
    // Each slot is prefilled with DISPID_UNKNOWN, so any id the table does not set is reported as
    // unknown.
    std::vector<com::DispId> found(count, DISPID_UNKNOWN);
    const com::HResult hr = table.ids_of_names(views, found);
    for (UINT i = 0; i < count; ++i) {
        ids[i] = found[i];
    }
    return static_cast<HRESULT>(hr);
}

// Converts the arguments, calls the table, and converts its result back. When params is null, the
// table is invoked with no arguments at all.
HRESULT TableInvoke(const com::DispatchTable &table, DISPID member, WORD flags, DISPPARAMS *params,
                    VARIANT *result, UINT *arg_error) {
    com::DispParams args;
    if (params != nullptr) {
        // Each array must be present when its count is nonzero, and named arguments can never
        // outnumber all arguments. Anything else is refused before any element is read.
        if ((params->cArgs != 0 && params->rgvarg == nullptr) ||
            (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) ||
            params->cNamedArgs > params->cArgs) {
            return E_INVALIDARG;
        }
        args.args.resize(params->cArgs);
        // args.args[i] mirrors rgvarg[i], so the table receives arguments in the system's order,
        // last argument first.
        for (UINT i = 0; i < params->cArgs; ++i) {
            // The first argument that fails conversion stops the call, and arg_error gets its
            // index within rgvarg.
            const HRESULT hr = FromVariant(params->rgvarg[i], args.args[i]);
            if (FAILED(hr)) {
                if (arg_error != nullptr) {
                    *arg_error = i;
                }
                return hr;
            }
        }
        args.named.assign(params->rgdispidNamedArgs,
                          params->rgdispidNamedArgs + params->cNamedArgs);
    }
    com::Variant value;
    std::uint32_t bad_arg = 0;
    // A null result tells the table that no value is wanted. bad_arg receives the table's own
    // index of the failing argument.
    const com::HResult hr = table.invoke(member, flags, args, result ? &value : nullptr, &bad_arg);
    if (com::failed(hr)) {
        if (arg_error != nullptr) {
            *arg_error = bad_arg;
        }
        return static_cast<HRESULT>(hr);
    }
    if (result != nullptr) {
        // A value that ToVariant cannot express turns a successful call into DISP_E_TYPEMISMATCH,
        // with result left VT_EMPTY.
        return ToVariant(value, *result);
    }
    return S_OK;
}

}  // namespace qdr615win
