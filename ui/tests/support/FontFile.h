// The file fontconfig knows for a font pattern ("Nimbus Sans:style=Regular"), found without the
// toolkit, so that its measurements can be checked against the face it should have used.
// Shared by the toolkit's tests and the text benchmark.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace ui_test {

inline std::string fontFile(const char* pattern) {
    FcInit();
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, p, &result);
    FcChar8* file = nullptr;
    std::string out;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<char*>(file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(p);
    return out;
}

}  // namespace ui_test
