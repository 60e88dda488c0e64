#pragma once

#include <array>
#include <string_view>

// The sample run: the input 1 2 3, 1, 4 5 6, 2 (sampleInput), and all the
// dialogue writes for it (sampleTranscript: the echo of the typing aside),
// before any conversion; both made from the text files beside this header.
#include "sample_text.h"

// What a terminal shows after that run typed prompt by prompt, line by line:
// the texts with the echo of the typing.
inline constexpr std::array<std::u8string_view, 21> sampleScreen = {
    u8"",
    u8"\t Сфера1:",
    u8"Введите координаты центра \t1 2 3",
    u8"Введите радиус \t1",
    u8"",
    u8"\t Сфера2:",
    u8"Введите координаты центра \t4 5 6",
    u8"Введите радиус \t2",
    u8"",
    u8"\tВывод данных о сфере1",
    u8"Сфера с координатами центра \t1 2 3",
    u8"и радиусом \t1",
    u8"Объем сферы =4.18879",
    u8"Площадь поверхности =12.5664",
    u8"",
    u8"\tВывод данных о сфере2",
    u8"Сфера с координатами центра \t4 5 6",
    u8"и радиусом \t2",
    u8"Объем сферы =33.5103",
    u8"Площадь поверхности =50.2655",
    u8"",  // the cursor stands at the start of line 21
};
