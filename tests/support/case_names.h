#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace tolvek::test {

/// The name of one case of a parameterised test, made from its description: the letters and digits of ASCII, every
/// word begun with a capital, accents dropped ("1. FC Köln" gives "1FCKoln"). Unlike the bytes gtest prints for a
/// structure it is the same in every build, so runs can be compared and `ctest -R` picks it.
std::string caseName(const QString &beschreibung);

/// For a test that runs once on the television (true) and once with a pointer.
inline std::string tvOrPointer(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "Tv" : "Pointer";
}

} // namespace tolvek::test
