#pragma once
// ---------------------------------------------------------------------------
// ScaleMode: how DrawTexture fits an image into its rectangle.
// ---------------------------------------------------------------------------
namespace engine {

enum class ScaleMode : int {
    StretchToFill = 0,   // the whole image over the whole rectangle
    ScaleAndCrop = 1,    // keeps the image's aspect, fills the rectangle, crops the overflow
    ScaleToFit = 2,      // keeps the image's aspect, fits inside the rectangle, centred
};

} // namespace engine
