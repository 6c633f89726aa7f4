// The device library's handle table held full by a test, on every platform.
#pragma once

#include <cstdint>
#include <vector>

#include "handle_table.h"
#include "qdr615core.h"

namespace qdr615::core_test {

// Holds every free slot of the handle table, so that the next registration
// fails, until released (at the latest when it goes).
class full_handle_table {
public:
    full_handle_table() {
        for (;;) {
            const qdr615_handle h = handle_insert(handle_kind::port, -1);
            if (h == QDR615_INVALID_HANDLE)
                break;
            taken_.push_back(h);
        }
    }
    ~full_handle_table() { release(); }
    full_handle_table(const full_handle_table &) = delete;
    full_handle_table &operator=(const full_handle_table &) = delete;

    // False if the table had no free slot to take.
    bool took_any() const { return !taken_.empty(); }

    // Frees one slot: the next registration gets it, the one after none.
    bool free_one() {
        intptr_t ignored;
        if (taken_.empty() || !handle_remove(taken_.back(), handle_kind::port, &ignored))
            return false;
        taken_.pop_back();
        return true;
    }

    void release() {
        while (free_one()) {
        }
    }

private:
    std::vector<qdr615_handle> taken_;
};

}  // namespace qdr615::core_test
