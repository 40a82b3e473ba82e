/*
 * Writes text to a standard stream in the local 8-bit encoding, attaching to the parent's console
 * before the write and flushing the stream after it.
 */
#include "app/Console.h"

#include <cstdio>

#include "app/ParentConsole.h"

namespace drivane {

namespace {

void Print(std::FILE* stream, const QString& text) {
    AttachToParentConsole();
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

void PrintOutput(const QString& text) {
    Print(stdout, text);
}

void PrintError(const QString& text) {
    Print(stderr, text);
}

}  // namespace drivane
