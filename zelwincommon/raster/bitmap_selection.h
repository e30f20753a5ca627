#pragma once
// Selects a bitmap into a device for the length of a scope and reselects the previous one.

#include "zelwincommon/gdi.h"

namespace zelwin::internal {

class BitmapSelection {
public:
    BitmapSelection(CDC* dc, CBitmap* bitmap) : dc_(dc), bitmap_(bitmap)
    {
        if (!dc_ || !bitmap_ || !bitmap_->GetSafeHandle()) return;
        previous_ = dc_->GetCurrentBitmap();
        if (previous_ == bitmap_) {
            ok_ = true;
            return;
        }
        dc_->SelectObject(bitmap_);
        ok_ = dc_->GetCurrentBitmap() == bitmap_;  // fails when the bitmap sits in another device
        swapped_ = ok_;
    }
    ~BitmapSelection()
    {
        if (swapped_) dc_->SelectObject(previous_);
    }
    BitmapSelection(const BitmapSelection&) = delete;
    BitmapSelection& operator=(const BitmapSelection&) = delete;
    bool ok() const { return ok_; }

private:
    CDC* dc_;
    CBitmap* bitmap_;
    CBitmap* previous_ = nullptr;
    bool ok_ = false;
    bool swapped_ = false;
};

}  // namespace zelwin::internal
