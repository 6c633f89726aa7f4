// Sample frames as CSV text (UTF-8): comment lines starting with '#' carry the
// settings as the program shows them, then a header row and one row per
// sample with the raw counts 0..255; a channel that is off is left empty.
#pragma once

#include <span>
#include <string>

#include "qdr615control/sample_frame.h"

namespace qdr615control {

// The '#' lines of `frame`'s settings and capture time, each ending in '\n'.
std::string CsvSettingsLines(const SampleFrame &frame);

// One frame: the settings lines, "sample,ch1,ch2" and 256 rows.
std::string SampleCsv(const SampleFrame &frame);

// Several frames: the settings lines of the first, "frame,sample,ch1,ch2" and
// 256 rows per frame, frames numbered from 0. Empty input gives the header only.
std::string FramesCsv(std::span<const SampleFrame> frames);

// The header row of several frames, and the 256 rows of frame `number` under
// it: what FramesCsv writes, for a writer that takes frames as they come.
inline constexpr const char *kFramesCsvHeader = "frame,sample,ch1,ch2\n";
std::string FrameCsvRows(const SampleFrame &frame, size_t number);

// Capture time as ISO 8601 in UTC with milliseconds: 2026-12-17T06:49:06.123Z.
std::string IsoTime(int64_t ms_since_epoch);

}  // namespace qdr615control
