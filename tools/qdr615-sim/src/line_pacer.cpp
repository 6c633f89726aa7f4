/*
 * Paces writes to rate_ bytes per second: wrote() pushes free_at_ ahead by count / rate_, and
 * allowance() frees write_size_ bytes plus those owed since, at most twice write_size_.
 */
#include "line_pacer.h"

#include <algorithm>
#include <cmath>

namespace qdr615sim {

size_t LinePacer::allowance(double now) const {
    if (free_at_ < 0 || now - free_at_ > kMaxCatchUp)
        return write_size_;
    if (now < free_at_)
        return 0;
    // At rate_ 5760 and 0.01 s past free_at_, owed is floor(57.6) = 57.
    const auto owed = static_cast<size_t>(std::floor((now - free_at_) * rate_));
    return std::min(write_size_ + owed, 2 * write_size_);
}

void LinePacer::wrote(size_t count, double now) {
    if (free_at_ < 0 || now - free_at_ > kMaxCatchUp)
        free_at_ = now;
    free_at_ = std::max(free_at_, now - kMaxCatchUp) + static_cast<double>(count) / rate_;
}

}  // namespace qdr615sim
