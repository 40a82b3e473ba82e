#include "settings/RegionalFormats.h"

#include <QDate>
#include <QList>
#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace drivane {

namespace {

enum class Field {
    Literal,
    Day,        // d dd
    DayName,    // ddd dddd
    Month,      // M MM
    MonthName,  // MMM MMMM
    Year,       // yy yyyy
    Hour,       // h hh: on the 12-hour clock when the format has an AM/PM marker
    Hour24,     // H HH
    Minute,     // m mm
    Second,     // s ss
    Fraction,   // z (no trailing zeros) zzz
    AmPm,       // AP A (upper case) ap a (lower case) Ap aP (as the settings spell it)
    Zone,       // t...: the settings hold wall-clock time, so a zone is neither written nor read
};

struct Token {
    Field field = Field::Literal;
    int width = 1;
    QChar literal;                                                   // Field::Literal only
    enum class Case { Upper, Lower, AsIs } letterCase = Case::AsIs;  // Field::AmPm only
    bool quoted = false;
    qsizetype begin = 0, end = 0;  // where the token sits in the format text
};

bool IsNumeric(Field field) {
    switch (field) {
        case Field::Day:
        case Field::Month:
        case Field::Year:
        case Field::Hour:
        case Field::Hour24:
        case Field::Minute:
        case Field::Second:
        case Field::Fraction:
            return true;
        default:
            return false;
    }
}

// Blanks are optional wherever they appear. The bidirectional marks count as blanks: some right-to-left
// locales put them around the date separators, and they are invisible to whoever edits the file.
bool IsBlank(QChar c) {
    return c.isSpace() || c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C);
}

// Splits a Qt date/time format into tokens the way QLocale reads it: a run of one letter is taken in the
// longest form Qt knows and the rest of the run starts a new token; unknown letters and everything between
// quotes are literal text, and '' is one quote.
QList<Token> Tokenize(const QString& format) {
    QList<Token> tokens;
    const qsizetype size = format.size();
    qsizetype i = 0;
    auto literal = [&](QChar c, qsizetype begin, qsizetype end, bool quoted) {
        Token token;
        token.literal = c;
        token.quoted = quoted;
        token.begin = begin;
        token.end = end;
        tokens.append(token);
    };
    while (i < size) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            if (i + 1 < size && format.at(i + 1) == u'\'') {
                literal(c, i, i + 2, true);
                i += 2;
                continue;
            }
            // An unclosed quote runs to the end of the format, as in Qt.
            qsizetype j = i + 1;
            while (j < size) {
                if (format.at(j) == u'\'') {
                    if (j + 1 < size && format.at(j + 1) == u'\'') {
                        literal(u'\'', j, j + 2, true);
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal(format.at(j), j, j + 1, true);
                ++j;
            }
            i = std::min(j + 1, size);
            continue;
        }
        qsizetype run = 1;
        while (i + run < size && format.at(i + run) == c) {
            ++run;
        }
        Token token;
        int take = 0;
        switch (c.unicode()) {
            case 'd':
            case 'M':
                take = int(std::min<qsizetype>(run, 4));
                token.field = take >= 3 ? (c == u'd' ? Field::DayName : Field::MonthName)
                                        : (c == u'd' ? Field::Day : Field::Month);
                break;
            case 'y':
                take = run >= 4 ? 4 : run >= 2 ? 2 : 0;
                token.field = Field::Year;
                break;
            case 'h':
            case 'H':
            case 'm':
            case 's':
                take = int(std::min<qsizetype>(run, 2));
                token.field = c == u'h'   ? Field::Hour
                              : c == u'H' ? Field::Hour24
                              : c == u'm' ? Field::Minute
                                          : Field::Second;
                break;
            case 'z':
                take = run >= 3 ? 3 : 1;
                token.field = Field::Fraction;
                break;
            case 'A':
            case 'a': {
                const QChar next = i + 1 < size ? format.at(i + 1) : QChar();
                take = (next == u'P' || next == u'p') ? 2 : 1;
                token.field = Field::AmPm;
                // As in Qt: AP and A upper-case the marker, ap and a lower-case it, Ap and aP keep it.
                const bool upper = c == u'A' && (take == 1 || next == u'P');
                const bool lower = c == u'a' && (take == 1 || next == u'p');
                token.letterCase = upper   ? Token::Case::Upper
                                   : lower ? Token::Case::Lower
                                           : Token::Case::AsIs;
                break;
            }
            case 't':
                take = int(run);
                token.field = Field::Zone;
                break;
            default:
                break;
        }
        if (take == 0) {
            literal(c, i, i + 1, false);
            ++i;
            continue;
        }
        token.width = take;
        token.begin = i;
        token.end = i + take;
        tokens.append(token);
        i += take;
    }
    return tokens;
}

bool IsSeparator(const Token& token) {
    const QChar c = token.literal;
    return token.field == Field::Literal && c != u'\'' && (c.isPunct() || c.isSymbol());
}

// The long time format without its time-zone part and the blanks, brackets and comma that set the zone
// apart: "h:mm:ss AP t" becomes "h:mm:ss AP", "H:mm:ss (t)" becomes "H:mm:ss".
QString WithoutZone(const QString& format) {
    const QList<Token> tokens = Tokenize(format);
    auto trimmable = [&](qsizetype index) {
        const Token& token = tokens.at(index);
        if (token.field != Field::Literal || token.quoted) {
            return false;
        }
        const QChar c = token.literal;
        return IsBlank(c) || c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}' ||
               c == u',';
    };
    QString result = format;
    for (qsizetype index = tokens.size() - 1; index >= 0; --index) {
        if (tokens.at(index).field != Field::Zone) {
            continue;
        }
        qsizetype first = index, last = index;
        while (first > 0 && trimmable(first - 1)) {
            --first;
        }
        while (last + 1 < tokens.size() && trimmable(last + 1)) {
            ++last;
        }
        const bool inside = first > 0 && last + 1 < tokens.size();
        const qsizetype begin = tokens.at(first).begin;
        result.replace(begin, tokens.at(last).end - begin, inside ? QStringLiteral(" ") : QString());
        index = first;
    }
    return result;
}

QChar FindDateSeparator(const QList<Token>& tokens) {
    for (const Token& token : tokens) {
        if (IsSeparator(token)) {
            return token.literal;
        }
    }
    return u'/';
}

QChar FindTimeSeparator(const QList<Token>& tokens) {
    auto hour = std::find_if(tokens.begin(), tokens.end(), [](const Token& token) {
        return token.field == Field::Hour || token.field == Field::Hour24;
    });
    for (auto it = hour; it != tokens.end() && it->field != Field::Minute; ++it) {
        if (IsSeparator(*it)) {
            return it->literal;
        }
    }
    return u':';
}

bool HasAmPm(const QList<Token>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [](const Token& token) { return token.field == Field::AmPm; });
}

// Two-digit years are read into the hundred years from 50 years ago, as the class library does.
int CenturyBase() {
    return QDate::currentDate().year() - 50;
}

QString Padded(int number, int width) {
    return QString::number(number).rightJustified(width, u'0');
}

QString Render(const QList<Token>& tokens, const DateTimeParts& parts, const QLocale& locale,
               const QString& amText, const QString& pmText) {
    const bool twelveHour = HasAmPm(tokens);
    const int base = CenturyBase();
    QString out;
    for (const Token& token : tokens) {
        switch (token.field) {
            case Field::Literal:
                out += token.literal;
                break;
            case Field::Day:
                out += Padded(parts.day, token.width);
                break;
            case Field::DayName:
                out += locale.dayName(QDate(parts.year, parts.month, parts.day).dayOfWeek(),
                                      token.width == 4 ? QLocale::LongFormat : QLocale::ShortFormat);
                break;
            case Field::Month:
                out += Padded(parts.month, token.width);
                break;
            case Field::MonthName:
                out += locale.monthName(parts.month,
                                        token.width == 4 ? QLocale::LongFormat : QLocale::ShortFormat);
                break;
            case Field::Year:
                // A two-digit year outside the reading window would come back in the wrong century, so
                // such years are written in full.
                if (token.width == 2 && parts.year >= base && parts.year < base + 100) {
                    out += Padded(parts.year % 100, 2);
                } else {
                    out += Padded(parts.year, 4);
                }
                break;
            case Field::Hour:
                out += Padded(twelveHour ? (parts.hour % 12 == 0 ? 12 : parts.hour % 12) : parts.hour,
                              token.width);
                break;
            case Field::Hour24:
                out += Padded(parts.hour, token.width);
                break;
            case Field::Minute:
                out += Padded(parts.minute, token.width);
                break;
            case Field::Second:
                out += Padded(parts.second, token.width);
                break;
            case Field::Fraction: {
                QString digits = Padded(parts.millisecond, 3);
                if (token.width == 1) {
                    while (digits.size() > 1 && digits.endsWith(u'0')) {
                        digits.chop(1);
                    }
                }
                out += digits;
                break;
            }
            case Field::AmPm: {
                const QString& marker = parts.hour < 12 ? amText : pmText;
                out += token.letterCase == Token::Case::Upper   ? marker.toUpper()
                       : token.letterCase == Token::Case::Lower ? marker.toLower()
                                                                : marker;
                break;
            }
            case Field::Zone:
                break;
        }
    }
    return out;
}

// ---- Reading ----

struct Fields {
    std::optional<int> year, month, day, hour, minute, second, millisecond;
    int yearDigits = 0;
    std::optional<bool> pm;
};

class Reader {
public:
    Reader(const QString& text, const QLocale& locale, const QString& amText, const QString& pmText)
        : text_(text), locale_(locale), amText_(amText), pmText_(pmText) {}

    // Matches the tokens from the current position; the position is left after the last one.
    bool Match(const QList<Token>& tokens, Fields& fields) {
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens.at(i);
            if (token.field == Field::Zone || (token.field == Field::Literal && IsBlank(token.literal))) {
                continue;
            }
            SkipBlanks();
            // Digits run on as far as they go, unless the next field follows without anything between.
            const bool packed = i + 1 < tokens.size() && IsNumeric(tokens.at(i + 1).field);
            if (!MatchToken(token, packed, fields)) {
                return false;
            }
        }
        return true;
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }

private:
    bool MatchToken(const Token& token, bool packed, Fields& fields) {
        if (token.field == Field::Literal) {
            if (pos_ >= text_.size() || text_.at(pos_).toCaseFolded() != token.literal.toCaseFolded()) {
                return false;
            }
            ++pos_;
            return true;
        }
        if (IsNumeric(token.field)) {
            return MatchNumber(token, packed, fields);
        }
        if (token.field == Field::MonthName) {
            std::vector<std::pair<QString, int>> names;
            for (int m = 1; m <= 12; ++m) {
                for (const QString& name :
                     {locale_.monthName(m, QLocale::LongFormat), locale_.monthName(m, QLocale::ShortFormat),
                      locale_.standaloneMonthName(m, QLocale::LongFormat),
                      locale_.standaloneMonthName(m, QLocale::ShortFormat)}) {
                    names.emplace_back(name, m);
                }
            }
            fields.month = TakeLongest(names);
            return fields.month.has_value();
        }
        if (token.field == Field::DayName) {
            // The weekday says nothing the date does not; it only has to be there.
            std::vector<std::pair<QString, int>> names;
            for (int d = 1; d <= 7; ++d) {
                for (const QString& name :
                     {locale_.dayName(d, QLocale::LongFormat), locale_.dayName(d, QLocale::ShortFormat),
                      locale_.standaloneDayName(d, QLocale::LongFormat),
                      locale_.standaloneDayName(d, QLocale::ShortFormat)}) {
                    names.emplace_back(name, d);
                }
            }
            return TakeLongest(names).has_value();
        }
        if (token.field == Field::AmPm) {
            fields.pm = TakeLongest(std::vector<std::pair<QString, bool>>{{amText_, false},
                                                                          {pmText_, true},
                                                                          {QStringLiteral("AM"), false},
                                                                          {QStringLiteral("PM"), true}});
            return fields.pm.has_value();
        }
        return true;
    }

    bool MatchNumber(const Token& token, bool packed, Fields& fields) {
        const int limit = !packed                          ? 9
                          : token.field == Field::Fraction ? 3
                          : token.field == Field::Year     ? (token.width == 4 ? 4 : 2)
                                                           : 2;
        int digits = 0;
        int number = 0;
        while (pos_ < text_.size() && digits < limit && text_.at(pos_).isDigit()) {
            number = number * 10 + text_.at(pos_).digitValue();
            ++digits;
            ++pos_;
        }
        if (digits == 0 || (pos_ < text_.size() && text_.at(pos_).isDigit() && !packed)) {
            return false;
        }
        Store(token.field, number, digits, fields);
        return true;
    }

    // Of the words that the text here spells, the longest wins (so "June" is not read as "Jun" followed by
    // a stray "e"); the position moves past it and its value is returned. nullopt when none matches; among
    // equally long words the first listed wins.
    template <typename Value>
    std::optional<Value> TakeLongest(const std::vector<std::pair<QString, Value>>& words) {
        qsizetype best = 0;
        std::optional<Value> value;
        for (const auto& [word, wordValue] : words) {
            const qsizetype length = MatchWord(word);
            if (length > best) {
                best = length;
                value = wordValue;
            }
        }
        pos_ += best;
        return value;
    }

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_.at(pos_))) {
            ++pos_;
        }
    }

    // How many characters of the text at the current position spell `word`, ignoring case; a blank in the
    // word stands for any run of blanks, none included. 0 when the text does not start with it.
    qsizetype MatchWord(const QString& word) const {
        qsizetype at = pos_;
        bool matchedAny = false;
        for (const QChar c : word) {
            if (IsBlank(c)) {
                while (at < text_.size() && IsBlank(text_.at(at))) {
                    ++at;
                }
                continue;
            }
            if (at >= text_.size() || text_.at(at).toCaseFolded() != c.toCaseFolded()) {
                return 0;
            }
            ++at;
            matchedAny = true;
        }
        return matchedAny ? at - pos_ : 0;
    }

    static void Store(Field field, int number, int digits, Fields& fields) {
        switch (field) {
            case Field::Day:
                fields.day = number;
                break;
            case Field::Month:
                fields.month = number;
                break;
            case Field::Year:
                fields.year = number;
                fields.yearDigits = digits;
                break;
            case Field::Hour:
            case Field::Hour24:
                fields.hour = number;
                break;
            case Field::Minute:
                fields.minute = number;
                break;
            case Field::Second:
                fields.second = number;
                break;
            case Field::Fraction: {
                // Digits after the decimal point: "5" is 500 ms; beyond the third they are dropped.
                int ms = number;
                for (int d = digits; d < 3; ++d) {
                    ms *= 10;
                }
                for (int d = digits; d > 3; --d) {
                    ms /= 10;
                }
                fields.millisecond = ms;
                break;
            }
            default:
                break;
        }
    }

    const QString& text_;
    const QLocale& locale_;
    const QString& amText_;
    const QString& pmText_;
    qsizetype pos_ = 0;
};

std::optional<TDateTime> Assemble(const Fields& fields, bool hasDate, bool hasTime) {
    DateTimeParts parts;
    if (hasDate) {
        if (!fields.day || !fields.month) {
            return std::nullopt;
        }
        int year = fields.year.value_or(QDate::currentDate().year());
        if (fields.year && fields.yearDigits <= 2) {
            const int base = CenturyBase();
            year += base / 100 * 100;
            if (year < base) {
                year += 100;
            }
        }
        parts.year = year;
        parts.month = *fields.month;
        parts.day = *fields.day;
    }
    if (hasTime) {
        int hour = fields.hour.value_or(0);
        if (fields.pm) {
            if (hour > 12) {
                return std::nullopt;
            }
            if (*fields.pm && hour < 12) {
                hour += 12;
            } else if (!*fields.pm && hour == 12) {
                hour = 0;
            }
        }
        parts.hour = hour;
        parts.minute = fields.minute.value_or(0);
        parts.second = fields.second.value_or(0);
        parts.millisecond = fields.millisecond.value_or(0);
    }
    return EncodeDateTime(parts);
}

}  // namespace

RegionalFormats::RegionalFormats(const QLocale& locale)
    : locale_(locale),
      shortDateFormat_(locale.dateFormat(QLocale::ShortFormat)),
      longTimeFormat_(WithoutZone(locale.timeFormat(QLocale::LongFormat))),
      dateSeparator_(FindDateSeparator(Tokenize(shortDateFormat_))),
      timeSeparator_(FindTimeSeparator(Tokenize(longTimeFormat_))),
      amText_(locale.amText()),
      pmText_(locale.pmText()) {}

RegionalFormats::RegionalFormats(const QLocale& names, const RegionalSettings& settings)
    : locale_(names),
      shortDateFormat_(settings.shortDateFormat),
      longTimeFormat_(settings.longTimeFormat),
      dateSeparator_(settings.dateSeparator),
      timeSeparator_(settings.timeSeparator),
      amText_(settings.amText),
      pmText_(settings.pmText) {}

std::string RegionalFormats::FormatDateTime(TDateTime value) const {
    const DateTimeParts parts = DecodeDateTime(value);
    // Digits are always ASCII, whatever digits the locale shows, so the file reads the same everywhere.
    QString text = Render(Tokenize(shortDateFormat_), parts, locale_, amText_, pmText_);
    if (parts.hour != 0 || parts.minute != 0 || parts.second != 0) {
        text += u' ';
        text += Render(Tokenize(longTimeFormat_), parts, locale_, amText_, pmText_);
    }
    return text.toStdString();
}

bool RegionalFormats::TryParseDateTime(std::string_view text, TDateTime& value) const {
    const QString input = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QList<Token> date = Tokenize(shortDateFormat_);
    const QList<Token> time = Tokenize(longTimeFormat_);
    Token gap;
    gap.literal = u' ';
    QList<Token> both = date;
    both.append(gap);
    both.append(time);

    struct Attempt {
        const QList<Token>& tokens;
        bool hasDate, hasTime;
    };
    for (const Attempt& attempt :
         {Attempt{both, true, true}, Attempt{date, true, false}, Attempt{time, false, true}}) {
        Reader reader(input, locale_, amText_, pmText_);
        Fields fields;
        if (!reader.Match(attempt.tokens, fields) || !reader.AtEnd()) {
            continue;
        }
        if (const auto result = Assemble(fields, attempt.hasDate, attempt.hasTime)) {
            value = *result;
            return true;
        }
    }
    return false;
}

QString RegionalFormats::FormatTimeLabel(TDateTime value) const {
    const DateTimeParts parts = DecodeDateTime(value);
    const int hour12 = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
    return Padded(parts.day, 2) + dateSeparator_ + Padded(parts.month, 2) + dateSeparator_ +
           Padded(parts.year % 100, 2) + QStringLiteral(" - ") + Padded(hour12, 2) + timeSeparator_ +
           Padded(parts.minute, 2) + (parts.hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

}  // namespace drivane
