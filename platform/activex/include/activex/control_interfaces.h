// What a host asks of a control object besides its dispatch interface and
// its connection points: its saved state, its window, and its property pages.
// The interface ids are our own.
#pragma once

#include <QRect>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "com/unknown.h"

class QWidget;

namespace activex {

inline constexpr com::Guid IID_PersistState{
    0x6B0C41E2, 0x5A7D, 0x4C1B, {0x9E, 0x31, 0x2F, 0x80, 0x6D, 0x44, 0x17, 0xA5}};
inline constexpr com::Guid IID_EmbeddedControl{
    0x6B0C41E3, 0x5A7D, 0x4C1B, {0x9E, 0x31, 0x2F, 0x80, 0x6D, 0x44, 0x17, 0xA5}};
inline constexpr com::Guid IID_PropertyPage{
    0x6B0C41E4, 0x5A7D, 0x4C1B, {0x9E, 0x31, 0x2F, 0x80, 0x6D, 0x44, 0x17, 0xA5}};

// The control's state as bytes (the format its DoPropExchange defines).
class PersistState : public com::Unknown {
public:
    static constexpr const com::Guid &iid = IID_PersistState;

    // A new control's defaults (OnResetState); clears the modified flag.
    virtual com::HResult init_new() = 0;
    // E_FAIL when the bytes end early; the control then has its defaults.
    // Clears the modified flag.
    virtual com::HResult load(std::span<const std::uint8_t> bytes) = 0;
    virtual com::HResult save(std::vector<std::uint8_t> &bytes, bool clear_dirty) = 0;
    // S_OK when the modified flag is set, S_FALSE otherwise.
    virtual com::HResult is_dirty() = 0;

protected:
    ~PersistState() = default;
};

// The control's window for a host to place among its own widgets.
class EmbeddedControl : public com::Unknown {
public:
    static constexpr const com::Guid &iid = IID_EmbeddedControl;

    // Null once a parent has deleted the window.
    virtual QWidget *window() = 0;
    // Makes the window a child of `parent` at `place` (pixels) and shows it.
    virtual com::HResult embed(QWidget *parent, const QRect &place) = 0;
    // Class ids of the control's property pages, in order.
    virtual com::HResult property_pages(std::vector<com::Guid> &pages) = 0;
    // The Properties verb: a modal property sheet with those pages.
    virtual com::HResult show_properties(QWidget *parent) = 0;

protected:
    ~EmbeddedControl() = default;
};

// One page of a property sheet.
class PropertyPage : public com::Unknown {
public:
    static constexpr const com::Guid &iid = IID_PropertyPage;

    virtual std::string caption() = 0;
    // The page's widget, made a child of `parent` (which owns it).
    virtual QWidget *create_page(QWidget *parent) = 0;
    // Writes the page's fields to the control(s) it edits.
    virtual com::HResult apply() = 0;

protected:
    ~PropertyPage() = default;
};

}  // namespace activex
