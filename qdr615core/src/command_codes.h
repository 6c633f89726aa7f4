// The scope's command codes 0..49 under the scope protocol's own names.
#pragma once

#include <cstdint>

// Each name's position in this list is its wire code, counting from 0. The enum below and the name
// table are both built from this list in this order, so inserting or moving an entry renumbers
// every later code and shifts the traced names with it.
#define QDR615_COMMAND_CODES(X)       \
    X(TX_COMMAND_RESET)               \
    X(TX_COMMAND_BOOTLOADER)          \
    X(TX_COMMAND_BEEP)                \
    X(TX_COMMAND_KEYBEEP)             \
    X(TX_COMMAND_EXT_MEM_TEST)        \
    X(TX_COMMAND_ONLY_CH1)            \
    X(TX_COMMAND_ONLY_CH2)            \
    X(TX_COMMAND_DUAL_CH)             \
    X(TX_COMMAND_AC_CH1)              \
    X(TX_COMMAND_DC_CH1)              \
    X(TX_COMMAND_REF_GND_CH1)         \
    X(TX_COMMAND_CLEAR_GND_CH1)       \
    X(TX_COMMAND_dB_REF_CH1)          \
    X(TX_COMMAND_PROBE_X1_CH1)        \
    X(TX_COMMAND_PROBE_X10_CH1)       \
    X(TX_COMMAND_AC_CH2)              \
    X(TX_COMMAND_DC_CH2)              \
    X(TX_COMMAND_REF_GND_CH2)         \
    X(TX_COMMAND_CLEAR_GND_CH2)       \
    X(TX_COMMAND_dB_REF_CH2)          \
    X(TX_COMMAND_PROBE_X1_CH2)        \
    X(TX_COMMAND_PROBE_X10_CH2)       \
    X(TX_COMMAND_AUTORANGE_ON)        \
    X(TX_COMMAND_AUTORANGE_OFF)       \
    X(TX_COMMAND_HOLD_ON)             \
    X(TX_COMMAND_HOLD_OFF)            \
    X(TX_COMMAND_MANUAL_RESTART)      \
    X(TX_COMMAND_TRIG_ON_CH1)         \
    X(TX_COMMAND_TRIG_ON_CH2)         \
    X(TX_COMMAND_RISING_TRIG_SLOPE)   \
    X(TX_COMMAND_FALLING_TRIG_SLOPE)  \
    X(TX_COMMAND_NORMAL_TRIGGER_MODE) \
    X(TX_COMMAND_RUN_TRIGGER_MODE)    \
    X(TX_COMMAND_ONCE_TRIGGER_MODE)   \
    X(TX_COMMAND_ROLL_TRIGGER_MODE)   \
    X(TX_COMMAND_SET_TIMEBASE)        \
    X(TX_COMMAND_SET_VOLT_DIV_CH1)    \
    X(TX_COMMAND_SET_VOLT_DIV_CH2)    \
    X(TX_COMMAND_SET_YPOS_CH1)        \
    X(TX_COMMAND_SET_YPOS_CH2)        \
    X(TX_COMMAND_SET_TRIG_LEVEL)      \
    X(TX_COMMAND_READ_YPOS_CAL_CH1)   \
    X(TX_COMMAND_READ_YPOS_CAL_CH2)   \
    X(TX_COMMAND_WRITE_YPOS_CAL_CH1)  \
    X(TX_COMMAND_WRITE_YPOS_CAL_CH2)  \
    X(TX_COMMAND_READ_TRIG_LIMITS)    \
    X(TX_COMMAND_WRITE_TRIG_LIMITS)   \
    X(TX_COMMAND_READ_SCOPE_SETTINGS) \
    X(TX_COMMAND_READ_SAMPLE)         \
    X(TX_COMMAND_READ_SAMPLE_BUFFER)

// The enum is one byte wide because each code travels in a frame's code byte. kCommandCount
// follows the last listed code, so it equals the number of codes.
enum command_code : uint8_t {
// Expands each name to one enumerator with no initializer, so the values run 0, 1, 2, … in list
// order.
#define QDR615_COMMAND_ENUM(name) name,
    QDR615_COMMAND_CODES(QDR615_COMMAND_ENUM)
#undef QDR615_COMMAND_ENUM
        kCommandCount
};

// These pin two fixed points of the numbering: SET_TIMEBASE is the 36th entry (0x23) and
// READ_SCOPE_SETTINGS is the 48th (0x2F). Any reorder before either of them fails the build.
static_assert(TX_COMMAND_SET_TIMEBASE == 0x23 && TX_COMMAND_READ_SCOPE_SETTINGS == 0x2F);
// Fails the build if an entry is added or dropped.
static_assert(kCommandCount == 50);
