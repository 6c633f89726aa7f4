// A dispatch table of our component layer served through the system's
// IDispatch: the system's VARIANTs become the layer's variants on the way in
// and back on the way out, so that the table's conversions and refusals are
// the same on every platform. Used by the control's IDispatch and by its
// event sinks' calls.
//
// Our layer's headers name their status codes as the system does (S_OK,
// DISPID_UNKNOWN...), which the system's headers define as macros: a file
// that includes both includes ours first and uses the system's names after.
#pragma once

#include <windows.h>

#include <oaidl.h>

namespace com {
class DispatchTable;
class Variant;
}  // namespace com

namespace qdr615win {

// One VARIANT as a variant of the layer. A reference is followed; a number of
// a type the layer does not know (double, currency, 64-bit...) goes through
// the system's own conversion to a 32-bit integer first. DISP_E_TYPEMISMATCH
// for what is no number and no text, DISP_E_OVERFLOW for what does not fit.
HRESULT FromVariant(const VARIANT &in, com::Variant &out);

// A variant of the layer as a VARIANT; the caller clears it.
HRESULT ToVariant(const com::Variant &in, VARIANT &out);

// IDispatch::GetIDsOfNames over the table: names without regard to case;
// DISP_E_UNKNOWNNAME with DISPID_UNKNOWN for each name the table lacks.
HRESULT TableIdsOfNames(const com::DispatchTable &table, LPOLESTR *names, UINT count, DISPID *ids);

// IDispatch::Invoke over the table.
HRESULT TableInvoke(const com::DispatchTable &table, DISPID member, WORD flags, DISPPARAMS *params,
                    VARIANT *result, UINT *arg_error);

}  // namespace qdr615win
