#pragma once

#include <string_view>

// The sample run: the input 1 2 3, 1, 4 5 6, 2, and all the dialogue writes
// for it (the echo of the typing aside), before any conversion.
inline constexpr std::string_view sampleInput = "1 2 3\n1\n4 5 6\n2\n";
inline constexpr std::u8string_view sampleTranscript =
    u8"\n\t Сфера1:\nВведите координаты центра \tВведите радиус \t"
    u8"\n\t Сфера2:\nВведите координаты центра \tВведите радиус \t"
    u8"\n\tВывод данных о сфере1\nСфера с координатами центра \t1 2 3\nи радиусом \t1"
    u8"\nОбъем сферы =4.18879\nПлощадь поверхности =12.5664\n"
    u8"\n\tВывод данных о сфере2\nСфера с координатами центра \t4 5 6\nи радиусом \t2"
    u8"\nОбъем сферы =33.5103\nПлощадь поверхности =50.2655\n";
