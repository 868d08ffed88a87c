#pragma once
#include <cstdint>

// One repaint entry of an edit task. kind 2: system a; 4: track bar (track a, measure b);
// 5: title item a; 6: header or footer a; 7: the instrument name; 8: rectangle x, y, w, h
// (page-view pixels) on page a. Other kinds repaint nothing.
struct TUpdateRec
{
    static constexpr int32_t kSystem = 2;
    static constexpr int32_t kTrkBar = 4;

    int32_t kind = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// One rectangle to repaint on one page, page-view pixels.
struct TRepaintRec
{
    int32_t page = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
};
