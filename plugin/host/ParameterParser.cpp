#include "host/ParameterParser.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "host/Diagnostics.h"
#include "host/Support_Functions.h"
#include "ui/Screen.h"

namespace brelka {

ImageRef ParameterParser::imageFromContainer(const fmx::BinaryData& container) {
    fmx::int32 stream = findImageStream(container);
    if (stream < 0) {
        return nullptr;
    }
    fmx::uint32 size = container.GetSize(stream);
    if (size == 0) {
        return nullptr;
    }
    std::vector<unsigned char> bytes(size);  // zero-filled
    GetBinaryDataFromFMBinary(bytes.data(), size, container, stream);
    // An image larger than the screen can never be shown whole in a dialog (the dialog answers
    // -5611 from the header's size); decoding it only to check it could take gigabytes.
    return ui::Image::decode(bytes.data(), bytes.size(), ui::Screen::main().bounds().size);
}

Dictionary ParameterParser::getAllParameters(const fmx::DataVect& parameters) {
    Dictionary dictionary;
    const fmx::uint32 count = parameters.Size();
    for (fmx::uint32 i = 0; i < count; ++i) {
        std::string key = "param_" + std::to_string(i);
        // Keys come in ascending order up to "param_9", so the end is the right place for
        // them; later ones still land correctly, only a little slower.
        auto put = [&](Value value) {
            dictionary.emplace_hint(dictionary.end(), std::move(key), std::move(value));
        };
        switch (parameters.At(i).GetNativeType()) {
        case fmx::kDTText:
            put(StringFromFmText(parameters.AtAsText(i)));
            break;
        case fmx::kDTNumber:
            put(parameters.AtAsNumber(i).AsFloat());
            break;
        case fmx::kDTBoolean:
            put(parameters.AtAsBoolean(i));
            break;
        case fmx::kDTBinary:
            if (ImageRef image = imageFromContainer(parameters.AtAsBinaryData(i))) {
                put(std::move(image));
            }
            break;
        default:
            break;  // dates, times and timestamps are not passed on
        }
    }
    if (Diagnostics::enabled()) {
        Diagnostics::log(describeDictionary(withPasswordsHidden(dictionary)));
    }
    return dictionary;
}

Dictionary ParameterParser::withPasswordsHidden(const Dictionary& dictionary) {
    // A password item's value is the argument after it. The dump comes before the parse, so
    // this goes by the item's first line alone: hiding one value too many is harmless.
    const auto isPasswordItem = [](const Value& value) {
        const auto* text = std::get_if<std::string>(&value);
        if (!text) return false;
        const std::string_view first = std::string_view(*text).substr(0, text->find('\r'));
        static constexpr std::string_view kPassword = "password";
        return first.size() == kPassword.size() &&
               std::equal(first.begin(), first.end(), kPassword.begin(),
                          [](char a, char b) { return (a | 0x20) == b; });
    };
    Dictionary shown = dictionary;
    for (const auto& [key, value] : dictionary) {
        if (!isPasswordItem(value)) continue;
        const std::string next = "param_" + std::to_string(std::stoull(key.substr(6)) + 1);
        if (auto it = shown.find(next); it != shown.end()) it->second = Value(std::string("<password hidden>"));
    }
    return shown;
}

}  // namespace brelka
