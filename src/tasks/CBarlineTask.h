#pragma once
#include "tasks/CCruise.h"

// "Insert Bar Line" (commands 13344-13353): sets the barline kind at the start or the end of
// the cursor's measure, by the half of the measure the cursor stood in when the task began
// (slot below 512: the start). 13345 standard, 13346 double, 13347 final (always the end),
// 13348 repeat, 13349 dashed; 13344 and 13350-13353 clear the end barline. On the last
// measure a standard or cleared end also turns off the score's final barline at the end, so
// that every kind can be had there. Message thread only.
class CBarlineTask : public CCruise
{
public:
    void Execute() override;
};
