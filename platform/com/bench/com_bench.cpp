// Cost of a late-bound call through the dispatch table, and of registry lookups a host does
// once per created object.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "test_component.h"

namespace {

using namespace com;

void BM_PropertyGet(benchmark::State &state) {
    Ref<com_test::Gadget> gadget = make_object<com_test::Gadget>();
    Variant value;
    for (auto _ : state) {
        get_property(*gadget, com_test::kCount, value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PropertyGet);

void BM_IndexedPropertyPut(benchmark::State &state) {
    Ref<com_test::Gadget> gadget = make_object<com_test::Gadget>();
    const Variant index[] = {Variant::ui4(2)};
    for (auto _ : state)
        benchmark::DoNotOptimize(put_property(*gadget, com_test::kGain, Variant::i4(9), index));
}
BENCHMARK(BM_IndexedPropertyPut);

void BM_IdOfName(benchmark::State &state) {
    Ref<com_test::Gadget> gadget = make_object<com_test::Gadget>();
    for (auto _ : state)
        benchmark::DoNotOptimize(id_of_name(*gadget, "ping"));
}
BENCHMARK(BM_IdOfName);

// Lookup in a registry of state.range(0) classes (parsed once; each lookup checks the file with
// stat and searches the parsed entries).
void BM_RegistryFindClass(benchmark::State &state) {
    std::string folder = (std::filesystem::temp_directory_path() / "com-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Registry registry(std::filesystem::path(folder) / "qdr615" / "classes");
    Guid last;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        last = Guid{static_cast<std::uint32_t>(i), 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
        registry.register_class({last, "/opt/m.so", "Apartment", 0, 0, "Name"});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.find_class(last));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RegistryFindClass)->Arg(2)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
