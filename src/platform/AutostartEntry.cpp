#include "platform/AutostartEntry.h"

#include <optional>

namespace drivane::autostart {

namespace {

// The escapes of a value of type string: what the file holds for a backslash, a line break, a tab and a
// carriage return.
std::string EscapeString(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string UnescapeString(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += '\\';
                out += text[i];
        }
    }
    return out;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of `key` in the [Desktop Entry] group, as written (escapes left in); none when it is absent.
// Space around "=" does not count; the last of repeated keys wins, as most readers have it.
std::optional<std::string> Value(std::string_view text, std::string_view key) {
    std::optional<std::string> value;
    bool inMainGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (inMainGroup && equals != std::string_view::npos && Trimmed(line.substr(0, equals)) == key) {
            value = std::string(Trimmed(line.substr(equals + 1)));
        }
    }
    return value;
}

}  // namespace

std::string ExecArgument(const std::string& path) {
    // The characters that make an argument need quotes, and those that must be escaped inside them.
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    constexpr std::string_view kEscapedInQuotes = "\"`$\\";
    std::string argument;
    bool quoted = false;
    for (const char c : path) {
        if (kReserved.find(c) != std::string_view::npos) {
            quoted = true;
        }
        if (kEscapedInQuotes.find(c) != std::string_view::npos) {
            argument += '\\';
        }
        argument += c == '%' ? std::string("%%") : std::string(1, c);
    }
    if (quoted) {
        argument = '"' + argument + '"';
    }
    return EscapeString(argument);
}

std::string EntryText(const std::string& programPath) {
    // TryExec: an entry left behind when Drivane is removed or moved starts nothing and shows no error.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Drivane\n"
           "Comment=Change the desktop wallpaper to a random picture from your folders\n"
           "Icon=drivane\n"
           "TryExec=" +
           EscapeString(programPath) +
           "\n"
           "Exec=" +
           ExecArgument(programPath) +
           "\n"
           "Terminal=false\n"
           "StartupNotify=false\n";
}

std::string HiddenEntryText() {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Drivane\n"
           "Hidden=true\n";
}

bool IsEntryEnabled(std::string_view text, const std::function<bool(const std::string& path)>& isExecutable) {
    if (Value(text, "Hidden") == "true" || Value(text, "X-GNOME-Autostart-enabled") == "false") {
        return false;
    }
    // A TryExec without a slash is looked up in PATH by the session; only a path can be checked here.
    const std::optional<std::string> tryExec = Value(text, "TryExec");
    if (tryExec && tryExec->find('/') != std::string::npos) {
        return isExecutable(UnescapeString(*tryExec));
    }
    return true;
}

}  // namespace drivane::autostart
