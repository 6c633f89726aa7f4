/*
 * Builds the table the bridge test drives: each getter, setter and method is a lambda that
 * captures the BridgeTestState by reference, so calls through the table read and change that state
 * directly, and the table must not outlive it. The table is made with new here and freed by
 * BridgeTableDeleter in this same file, where DispatchTable is a complete type.
 */
#include "bridge_test_table.h"

#include "com/dispatch_table.h"

void BridgeTableDeleter::operator()(com::DispatchTable *table) const {
    delete table;
}

BridgeTable MakeBridgeTestTable(BridgeTestState &s) {
    BridgeTable table(new com::DispatchTable);
    table
        ->add_property(
            "Timebase", 20, com::VT_UI4,
            [&s](com::Args, com::Variant &out) {
                out = com::Variant::ui4(s.timebase);
                return com::S_OK;
            },
            [&s](com::Args, const com::Variant &value) {
                s.timebase = value.as_ui4();
                return com::S_OK;
            })
        .add_property(
            "Port", 29, com::VT_BSTR,
            [&s](com::Args, com::Variant &out) {
                out = com::Variant::bstr(s.port);
                return com::S_OK;
            },
            [&s](com::Args, const com::Variant &value) {
                s.port = value.text();
                return com::S_OK;
            })
        .add_indexed_property(
            "VoltDiv", 17, com::VT_UI1, {"dwChan", com::VT_UI4},
            [&s](com::Args index, com::Variant &out) {
                // Channels count from 1: dwChan 2 reads volt_div[1], which starts at 4.
                out = com::Variant::ui1(s.volt_div[index[0].as_ui4() - 1]);
                return com::S_OK;
            },
            [&s](com::Args index, const com::Variant &value) {
                // The same 1-based mapping as the getter, so a put through channel 2 changes only
                // volt_div[1].
                s.volt_div[index[0].as_ui4() - 1] = value.as_ui1();
                return com::S_OK;
            })
        .add_method("Connect", 1, com::VT_BOOL, [&s](com::Args, com::Variant &out) {
            // Counted so a test can see that one call to Connect ran the method once.
            ++s.connects;
            out = com::Variant::from_bool(true);
            return com::S_OK;
        });
    return table;
}
