#pragma once
// "取系统时间()": the local date and time as "Y-M-D h:m:s", no zero padding.

#include "core/calling_convention.h"
#include "core/values.h"
#include "platform/clock.h"

TextValue FormatDateText(const platform::LocalTime& time);

extern "C" char* KESTU_STDCALL Orvak_GetDate(const char* parameterText, char* resultBuffer);
