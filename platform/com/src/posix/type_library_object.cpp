/*
 * Wraps an already-built TypeLibrary in a reference-counted object so that callers can receive it
 * through query_interface. serve_type_library checks its pointer arguments, and checks that the
 * library's guid equals the requested libid, before it creates the wrapper.
 */
#include "com/type_library_object.h"

#include "com/type_info.h"

namespace com {
namespace {

class LibraryHolder final : public Object<TypeLibraryObject> {
public:
    // The holder shares ownership of the library, keeping it alive for as long as the object
    // lives.
    explicit LibraryHolder(std::shared_ptr<const TypeLibrary> library)
        : library_(std::move(library)) {}
    std::shared_ptr<const TypeLibrary> library() const override { return library_; }

private:
    std::shared_ptr<const TypeLibrary> library_;
};

}  // namespace

HResult serve_type_library(const Guid *libid, const Guid *iid, void **out,
                           const std::shared_ptr<const TypeLibrary> &library) {
    // *out is cleared before the remaining checks, so every later failure leaves the caller
    // holding null.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!libid || !iid)
        return E_POINTER;
    // A missing library and a library whose guid differs from libid both report
    // TYPE_E_LIBNOTREGISTERED.
    if (!library || library->desc().guid != *libid)
        return TYPE_E_LIBNOTREGISTERED;
    Ref<LibraryHolder> holder = make_object<LibraryHolder>(library);
    if (!holder)
        return E_OUTOFMEMORY;
    return holder->query_interface(*iid, out);
}

}  // namespace com
