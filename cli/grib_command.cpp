/*
 * Reads a GRIB2 file whole into one static buffer and decodes it with GribRead, then lists each
 * decoded field on a line and sums up which model levels have every field winds aloft needs.
 * ReadGribFile is the shared entry: it fills GribFile.Bytes and the store it is given, and each
 * call overwrites the bytes of the call before. RunGribCommand takes exactly one FILE, reads it
 * into GribFile.Store, and only after a successful read walks the store's fields and then
 * PrintLevelsFound.
 */
#include "cli/grib_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "windsaloft/model_profile.h"

namespace {

// One file at a time: megabytes, not for the stack.
struct GribFileState {
    // A read of GRIB_FILE_LIMIT + 1 bytes that fills the buffer shows the file is over the limit;
    // a file of exactly the limit reads GRIB_FILE_LIMIT bytes and is taken.
    uint8_t Bytes[GRIB_FILE_LIMIT + 1];  // one byte more tells a file that is too large
    GribStore Store;
};
// Static storage, zeroed at start and shared by ReadGribFile and RunGribCommand.
GribFileState GribFile;

// A line built piece by piece; what does not fit is left out.
struct LineBuilder {
    char Text[COMMAND_LINE_SIZE];
    size_t Length;
};
// A piece that does not fit is left out whole: snprintf returns the length it wanted, so with 6
// bytes left and a 10-character piece it writes 5 characters but returns 10, Length stays, and the
// NUL put back at Length erases the partial piece. Length thus stays below the buffer size.
void Append(LineBuilder& line, const char* text) {
    const int n = std::snprintf(line.Text + line.Length, sizeof line.Text - line.Length, "%s", text);
    if (n > 0 && line.Length + static_cast<size_t>(n) < sizeof line.Text)
        line.Length += static_cast<size_t>(n);
    line.Text[line.Length] = '\0';
}

// "winds aloft: 11 of 11 levels", or with what the others lack: "winds aloft: 9 of 11 levels;
// 925 hPa lacks RH, VGRD; nothing of 150, 100 hPa".
void PrintLevelsFound(const GribStore& store, const CommandStream& out) {
    LineBuilder lacking{}, absent{};
    int32_t whole = 0;
    for (int32_t hpa : MODEL_LEVELS_HPA) {
        LineBuilder names{};
        int32_t missing = 0;
        for (const ModelParameter& p : MODEL_PARAMETERS) {
            // The level value is in pascals: hpa * 100.0 turns 925 hPa into 92500.
            if (GribFind(store, 0, p.Category, p.Number, MODEL_LEVEL_TYPE, hpa * 100.0) != nullptr) continue;
            // The post-increment puts ", " before every name but the first.
            Append(names, missing++ > 0 ? ", " : "");
            Append(names, p.Name);
        }
        char head[32];
        // A level counts as whole when no field is missing, goes to the "nothing of" list when all
        // MODEL_FIELDS_PER_LEVEL are missing, and is otherwise named with the fields it lacks.
        if (missing == 0) {
            ++whole;
        } else if (missing == MODEL_FIELDS_PER_LEVEL) {
            std::snprintf(head, sizeof head, "%s%d", absent.Length > 0 ? ", " : "", static_cast<int>(hpa));
            Append(absent, head);
        } else {
            std::snprintf(head, sizeof head, "; %d hPa lacks ", static_cast<int>(hpa));
            Append(lacking, head);
            Append(lacking, names.Text);
        }
    }
    // lacking already begins each entry with "; "; the "nothing of" prefix and " hPa" suffix
    // appear only when some level had no field at all.
    Print(out, "winds aloft: %d of %d levels%s%s%s%s\n", static_cast<int>(whole),
          static_cast<int>(MODEL_LEVEL_COUNT), lacking.Text, absent.Length > 0 ? "; nothing of " : "",
          absent.Text, absent.Length > 0 ? " hPa" : "");
}

}  // namespace

bool ReadGribFile(const char* path, GribStore* store, const CommandStream& err) {
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        Print(err, "%s: cannot open the file: %s\n", path, std::strerror(errno));
        return false;
    }
    const size_t size = std::fread(GribFile.Bytes, 1, sizeof GribFile.Bytes, file);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may change it.
    const int error = errno;
    std::fclose(file);
    if (failed) {
        Print(err, "%s: cannot read the file: %s\n", path, std::strerror(error));
        return false;
    }
    if (size > GRIB_FILE_LIMIT) {
        Print(err, "%s: the file is larger than 2 MB (winds aloft reads the answers for a box)\n", path);
        return false;
    }
    // On failure GribRead leaves its reason in store->Error.
    if (!GribRead(GribFile.Bytes, size, *store)) {
        Print(err, "%s: %s\n", path, store->Error);
        return false;
    }
    return true;
}

int RunGribCommand(int argc, const char* const* argv, const CommandStream& out, const CommandStream& err,
                   const CommandInput*) {
    const char* path = nullptr;
    for (int i = 0; i < argc; ++i) {
        const bool isOption = argv[i][0] == '-' && argv[i][1] != '\0';
        // "--" makes the next argument the FILE even if it begins with '-'; a "--" with nothing
        // after it or after a FILE is refused as an unknown option. A lone "-" is no option and
        // names a file.
        if (isOption && std::strcmp(argv[i], "--") == 0 && i + 1 < argc && path == nullptr) {
            path = argv[++i];
        } else if (isOption || path != nullptr) {
            return UsageError(err, "grib: %s %s", isOption ? "unknown option" : "takes one FILE, not also",
                              argv[i]);
        } else {
            path = argv[i];
        }
    }
    if (path == nullptr) return UsageError(err, "grib: no FILE given");
    GribStore& store = GribFile.Store;
    if (!ReadGribFile(path, &store, err)) return COMMAND_BAD_INPUT;
    for (size_t f = 0; f < store.FieldCount; ++f) {
        const GribField& field = store.Fields[f];
        char text[COMMAND_LINE_SIZE];
        GribFieldText(field, text, sizeof text);
        char number[24];
        // A field is numbered "message.field" when its message holds more than one field (it is
        // not the first, or the next field shares its message), else by its message alone: "3" for
        // a message of one field, "3.1" and "3.2" for one of two.
        if (field.FieldInMessage > 1 ||
            (f + 1 < store.FieldCount && store.Fields[f + 1].Message == field.Message))
            std::snprintf(number, sizeof number, "%u.%u", field.Message, field.FieldInMessage);
        else
            std::snprintf(number, sizeof number, "%u", field.Message);
        Print(out, "%s  %s", number, text);
        if (field.MissingCount > 0)
            Print(out, "  %u of %u points without a value", field.MissingCount, field.ValueCount);
        Put(out, "\n");
    }
    PrintLevelsFound(store, out);
    return COMMAND_OK;
}
