// The regional date-time reader. Input: a locale, a date-time and a text. Oracles: what the formatter
// writes under a locale the reader reads back to the second; any text reads or is refused without harm.
#include <fuzzer/FuzzedDataProvider.h>

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "settings/DateTime.h"
#include "settings/RegionalFormats.h"

namespace {

// Locales whose formats differ in order, separators, markers, digits and year width.
const char* const kLocales[] = {"C",     "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "zh_CN", "ko_KR",
                                "ru_RU", "ar_EG", "fa_IR", "hi_IN", "he_IL", "nl_NL", "sv_SE", "fi_FI",
                                "hu_HU", "pl_PL", "pt_BR", "th_TH", "es_ES", "el_GR", "bg_BG", "en_ZA"};

const drivane::RegionalFormats& Formats(std::size_t index) {
    static const auto* all = [] {
        auto* list = new std::vector<drivane::RegionalFormats>;
        for (const char* name : kLocales) {
            list->emplace_back(QLocale(QString::fromLatin1(name)));
        }
        return list;
    }();
    return (*all)[index];
}

// The class library's range: 1 January 0001 to 31 December 9999.
constexpr double kFirstDay = -693593.0;
constexpr double kLastDay = 2958465.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const drivane::RegionalFormats& formats =
        Formats(input.ConsumeIntegralInRange<std::size_t>(0, std::size(kLocales) - 1));
    const auto day = input.ConsumeIntegralInRange<int64_t>(static_cast<int64_t>(kFirstDay) + 1,
                                                           static_cast<int64_t>(kLastDay) - 1);
    const auto second = input.ConsumeIntegralInRange<int64_t>(0, 86399);
    // Days before 30 December 1899 count backwards with a positive time of day, as the class library does.
    const double value =
        static_cast<double>(day) + (day < 0 ? -1.0 : 1.0) * static_cast<double>(second) / 86400.0;

    const std::string text = formats.FormatDateTime(value);
    drivane::TDateTime back = 0;
    drivane::fuzz::Check(formats.TryParseDateTime(text, back), "a formatted date-time does not read back");
    const int64_t wrote = drivane::DateTimeToMilliseconds(value);
    const int64_t read = drivane::DateTimeToMilliseconds(back);
    if (std::llabs(wrote - read) >= 1000) {
        std::fprintf(stderr, "%s: %.9f read back as %.9f\n", text.c_str(), value, back);
        drivane::fuzz::Check(false, "a formatted date-time reads back as another");
    }

    drivane::TDateTime any = 0;
    formats.TryParseDateTime(input.ConsumeRemainingBytesAsString(), any);
    return 0;
}
