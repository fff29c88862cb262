// The weather file's writer: walks the key table section by section, so every key is
// written the way the reader reads it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "weather/weather_file_internal.h"

using namespace weather_file_detail;

namespace {

// Comments after values start in this column when the value leaves room.
constexpr size_t NOTE_COLUMN = 28;
constexpr size_t CELL_SIZE = 64;

constexpr const char* FILE_INTRODUCTION =
    "# A Nimbrel weather file: one weather block and where it came from. Lines that\n"
    "# begin with # are comments. Units are named at the top of each section; the\n"
    "# comments after the values show the window's texts for them.\n";

constexpr const char* BLOCK_INTRODUCTION =
    "# Bytes the window does not show, kept so that the module gets back what it gave.\n";

bool SetMessage(char* message, size_t messageSize, const char* text) {
    if (message != nullptr && messageSize > 0) std::snprintf(message, messageSize, "%s", text);
    return false;
}

// Why a source cannot be written, or null when it can.
const char* SourceFault(const WeatherFileSource& source) {
    switch (source.Kind) {
        case WEATHER_SOURCE_AIRCRAFT:
        case WEATHER_SOURCE_GLOBAL:
            return nullptr;
        case WEATHER_SOURCE_STATION: {
            int length = 0;
            bool allSpaces = true;
            while (length < 4 && source.Icao[length] != '\0') {
                if (!IsIcaoTextCharacter(source.Icao[length])) {
                    return "the source's station identifier holds a character that is not plain text";
                }
                if (source.Icao[length] != ' ') allSpaces = false;
                ++length;
            }
            if (length == 0 || allSpaces) return "the source is a station but names none";
            if (length == 4 && IcaoIsGlob(reinterpret_cast<const uint8_t*>(source.Icao))) {
                return "the source names the station GLOB, which is the global weather";
            }
            return nullptr;
        }
        case WEATHER_SOURCE_LOCATION:
            if (!(std::fabs(source.Latitude) <= SOURCE_LATITUDE_LIMIT) ||
                !(std::fabs(source.Longitude) <= SOURCE_LONGITUDE_LIMIT)) {
                return "the source's position lies outside latitude -90 to 90 and longitude -181 to 181";
            }
            return nullptr;
    }
    return "the source is of no known kind";
}

// Characters the widest value of each integer key takes, its sign included: layer fields
// padded to it line up in columns, and so do the comments after them.
struct ValueWidths {
    uint8_t Of[WEATHER_FILE_KEY_COUNT];
};
constexpr ValueWidths FindValueWidths() {
    ValueWidths widths{};
    for (int32_t k = 0; k < WEATHER_FILE_KEY_COUNT; ++k) {
        const WeatherFileKey& key = WEATHER_FILE_KEYS[k];
        if (key.Value != WFILE_VALUE_INTEGER) continue;  // only layer fields are padded
        uint64_t widest = static_cast<uint64_t>(key.Max > -key.Min ? key.Max : -key.Min);
        uint8_t width = key.Min < 0 ? 2 : 1;
        for (; widest >= 10; widest /= 10) ++width;
        widths.Of[k] = width;
    }
    return widths;
}
constexpr ValueWidths VALUE_WIDTHS = FindValueWidths();
static_assert(VALUE_WIDTHS.Of[FirstKeyOf(WFILE_SECTION_VISIBILITY)] == 6, "from: -32768");

// Row words are padded to the longest of their list, so that the fields line up.
constexpr size_t SURFACE_WIDTH = std::char_traits<char>::length(WFILE_ROW_SURFACE);
constexpr size_t LAYER_WIDTH = std::char_traits<char>::length(WFILE_ROW_LAYER);
static_assert(std::char_traits<char>::length(WFILE_ROW_SPARE) == LAYER_WIDTH && SURFACE_WIDTH >= LAYER_WIDTH);

// A layer field padded: name, '=' and the widest value.
constexpr ValueWidths FindFieldWidths() {
    ValueWidths widths{};
    for (int32_t k = 0; k < WEATHER_FILE_KEY_COUNT; ++k) {
        uint8_t name = 0;
        while (WEATHER_FILE_KEYS[k].Name[name] != '\0') ++name;
        widths.Of[k] = static_cast<uint8_t>(name + 1 + VALUE_WIDTHS.Of[k]);
    }
    return widths;
}
constexpr ValueWidths FIELD_WIDTHS = FindFieldWidths();

// Room for the fields of the longest layer line: the row word, and every key of its
// section as a whole number at its widest, each after a space.
constexpr size_t ROW_FIELDS_SIZE = 256;
constexpr bool LayerLinesFitTheirBuffer() {
    for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
        size_t length = SURFACE_WIDTH;
        for (int32_t k = FirstKeyOf(list.Section); k < EndKeyOf(list.Section); ++k) {
            if (WEATHER_FILE_KEYS[k].Value != WFILE_VALUE_INTEGER) return false;
            length += 1 + FIELD_WIDTHS.Of[k];
        }
        if (length > ROW_FIELDS_SIZE) return false;
    }
    return true;
}
static_assert(LayerLinesFitTheirBuffer());

// The decimal of value at out; returns the end. Layer values have at most six characters.
char* PutDecimal(char* out, int64_t value) {
    uint64_t magnitude = static_cast<uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0 - magnitude;
    }
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

struct Writer {
    const WeatherBlock& Block;
    WeatherFileCellText CellText;
    TextOut Text;
    size_t LineStart = 0;

    // No line ends in blanks, whatever a cell held.
    void EndLine() {
        while (Text.Length > LineStart && Text.Out[Text.Length - 1] == ' ' && !Text.Overflow) --Text.Length;
        Text.Put('\n');
        LineStart = Text.Length;
    }

    // The window's text, kept to plain characters so that no cell can end the comment's
    // line early or carry bytes that are not text. Returns its length; shows tells
    // whether it holds more than blanks.
    size_t CellOf(WeatherFileSection section, int32_t row, int32_t column, char (&cell)[CELL_SIZE],
                  bool& shows) {
        if (!CellText(Block, section, row, column, cell, sizeof cell)) cell[0] = '\0';
        cell[sizeof cell - 1] = '\0';
        shows = false;
        size_t length = 0;
        for (; cell[length] != '\0'; ++length) {
            char& c = cell[length];
            if (c < ' ' || c > '~') c = '?';
            if (c != ' ') shows = true;
        }
        return length;
    }

    void PutCell(WeatherFileSection section, int32_t row, int32_t column) {
        char cell[CELL_SIZE];
        bool shows;
        Text.Put(cell, CellOf(section, row, column, cell, shows));
    }

    void PadToNote() {
        const size_t used = Text.Length - LineStart;
        if (used < NOTE_COLUMN) Text.PutSpaces(NOTE_COLUMN - used);
        Text.Put(used < NOTE_COLUMN ? "# " : "  # ");
    }

    void PutValue(const WeatherFileKey& key, const uint8_t* at) {
        switch (key.Value) {
            case WFILE_VALUE_INTEGER:
                Text.PutSigned(LoadStored(at, key.Width, key.Signed));
                break;
            case WFILE_VALUE_FIXED:
                Text.PutFixed(LoadStored(at, key.Width, key.Signed), key.Scale);
                break;
            case WFILE_VALUE_DOUBLE: {
                const double value = LoadF64(at);
                if (std::isfinite(value)) {
                    Text.PutDouble(value);
                } else {
                    Text.Put(HEX_PREFIX);
                    Text.PutHex(at, 8);
                }
                break;
            }
            case WFILE_VALUE_ICAO:
                if (IcaoIsText(at)) {
                    Text.Put('"');
                    for (int i = 0; i < 4 && at[i] != 0; ++i) Text.Put(static_cast<char>(at[i]));
                    Text.Put('"');
                } else {
                    Text.Put(HEX_PREFIX);
                    Text.PutHex(at, 4);
                }
                break;
            case WFILE_VALUE_BYTES:
                Text.Put(HEX_PREFIX);
                Text.PutHex(at, key.Width);
                break;
            case WFILE_VALUE_SOURCE_KIND:
            case WFILE_VALUE_STATION_ID:
                break;  // [source] is written apart: it is no block bytes
        }
    }

    void PutSectionHeader(WeatherFileSection section) {
        Text.Put('[');
        Text.Put(WEATHER_FILE_SECTION_NAMES[section]);
        Text.Put(']');
        EndLine();
        if (section == WFILE_SECTION_SOURCE) return;  // its keys depend on the kind
        bool any = false;
        for (int32_t k = FirstKeyOf(section); k < EndKeyOf(section); ++k) {
            const WeatherFileKey& key = WEATHER_FILE_KEYS[k];
            if (key.Unit[0] == '\0') continue;
            Text.Put(any ? ", " : "# units: ");
            Text.Put(key.Name);
            Text.Put(' ');
            Text.Put(key.Unit);
            any = true;
        }
        if (any) EndLine();
    }

    void PutSource(const WeatherFileSource& source) {
        PutSectionHeader(WFILE_SECTION_SOURCE);
        Text.Put("kind = ");
        Text.Put(SOURCE_KIND_NAMES[source.Kind]);
        EndLine();
        if (source.Kind == WEATHER_SOURCE_STATION) {
            Text.Put("icao = \"");
            for (int i = 0; i < 4 && source.Icao[i] != '\0'; ++i) Text.Put(source.Icao[i]);
            Text.Put('"');
            EndLine();
        } else if (source.Kind == WEATHER_SOURCE_LOCATION) {
            Text.Put("latitude = ");
            Text.PutDouble(source.Latitude);
            EndLine();
            Text.Put("longitude = ");
            Text.PutDouble(source.Longitude);
            EndLine();
        }
    }

    // A section of single keys: "name = value", with the window's text after it.
    void PutKeys(WeatherFileSection section) {
        PutSectionHeader(section);
        if (section == WFILE_SECTION_BLOCK) Text.Put(BLOCK_INTRODUCTION);
        for (int32_t k = FirstKeyOf(section); k < EndKeyOf(section); ++k) {
            const WeatherFileKey& key = WEATHER_FILE_KEYS[k];
            Text.Put(key.Name);
            Text.Put(" = ");
            PutValue(key, Block.Bytes + key.Offset);
            char cell[CELL_SIZE];
            bool shows = false;
            const size_t length = CellText != nullptr && key.WindowColumn > 0
                                      ? CellOf(section, 0, key.WindowColumn, cell, shows)
                                      : 0;
            if (shows) {
                PadToNote();
                Text.Put(cell, length);
            }
            EndLine();
        }
    }

    // One layer slot: the row word and name=value for every key, a reserved value of 0
    // left out; then, for a row the window shows, its texts. The fields are put together
    // in a local buffer that always has room for them, then copied out at once: a layer
    // line is written for every slot, and this is most of the writing.
    void PutRow(const WeatherFileList& list, const char* word, const uint8_t* record, int32_t windowRow) {
        char fields[ROW_FIELDS_SIZE];
        char* p = fields;
        const size_t wordWidth = list.SurfaceOffset != 0 ? SURFACE_WIDTH : LAYER_WIDTH;
        for (const char* c = word; *c != '\0'; ++c) *p++ = *c;
        while (p < fields + wordWidth) *p++ = ' ';
        const int32_t end = EndKeyOf(list.Section);
        for (int32_t k = FirstKeyOf(list.Section); k < end; ++k) {
            const WeatherFileKey& key = WEATHER_FILE_KEYS[k];
            const int64_t value = LoadStored(record + key.Offset, key.Width, key.Signed);
            if (key.Optional && value == 0) continue;
            *p++ = ' ';
            char* const fieldStart = p;
            for (const char* c = key.Name; *c != '\0'; ++c) *p++ = *c;
            *p++ = '=';
            p = PutDecimal(p, value);
            char* const fieldEnd = fieldStart + FIELD_WIDTHS.Of[k];
            while (p < fieldEnd) *p++ = ' ';
        }
        Text.Put(fields, static_cast<size_t>(p - fields));
        if (CellText != nullptr && windowRow < 0) {
            Text.Put(" # beyond the layer count: not shown, kept as it is");
        } else if (CellText != nullptr) {
            Text.Put(" # ");
            bool first = true;
            for (int32_t k = FirstKeyOf(list.Section); k < end; ++k) {
                if (WEATHER_FILE_KEYS[k].WindowColumn == 0) continue;
                if (!first) Text.Put(" | ", 3);
                PutCell(list.Section, windowRow, WEATHER_FILE_KEYS[k].WindowColumn);
                first = false;
            }
        }
        EndLine();
    }

    static bool SlotIsZero(const uint8_t* record, uint32_t size) {
        for (uint32_t i = 0; i < size; ++i) {
            if (record[i] != 0) return false;
        }
        return true;
    }

    // The layers in use, then the spare slots up to the last one that is not all zero:
    // the reader fills the slots left out with zeros.
    void PutList(const WeatherFileList& list) {
        PutSectionHeader(list.Section);
        const int32_t rowOffset = list.SurfaceOffset != 0 ? 1 : 0;
        if (list.SurfaceOffset != 0) PutRow(list, WFILE_ROW_SURFACE, Block.Bytes + list.SurfaceOffset, 0);
        const int32_t count = LoadI32(Block.Bytes + list.CountOffset);
        const uint8_t* first = Block.Bytes + list.FirstOffset;
        for (int32_t k = 0; k < count; ++k)
            PutRow(list, WFILE_ROW_LAYER, first + k * list.RecordSize, k + rowOffset);
        int32_t spareEnd = list.Capacity;
        while (spareEnd > count && SlotIsZero(first + (spareEnd - 1) * list.RecordSize, list.RecordSize))
            --spareEnd;
        for (int32_t k = count; k < spareEnd; ++k)
            PutRow(list, WFILE_ROW_SPARE, first + k * list.RecordSize, -1);
    }
};

}  // namespace

bool WriteWeatherFile(const WeatherBlock& block, const WeatherFileSource& source,
                      WeatherFileCellText cellText, char* out, size_t capacity, size_t& length, char* message,
                      size_t messageSize) {
    length = 0;
    if (message != nullptr && messageSize > 0) message[0] = '\0';
    for (const WeatherFileList& list : WEATHER_FILE_LISTS) {
        const int32_t count = LoadI32(block.Bytes + list.CountOffset);
        if (count < 0 || count > list.Capacity) {
            if (message != nullptr && messageSize > 0) {
                std::snprintf(message, messageSize,
                              "the block's [%s] layer count is %d, outside 0 to %d: no sound module sends "
                              "that, and such a file could not be read back, so it is not saved",
                              WEATHER_FILE_SECTION_NAMES[list.Section], static_cast<int>(count),
                              static_cast<int>(list.Capacity));
            }
            return false;
        }
    }
    if (const char* fault = SourceFault(source)) return SetMessage(message, messageSize, fault);
    if (out == nullptr) return SetMessage(message, messageSize, "no room for the file's text");

    Writer writer{block, cellText, TextOut{out, capacity}};
    TextOut& text = writer.Text;
    text.Put(WEATHER_FILE_MAGIC);
    text.Put(' ');
    text.PutUnsigned(WEATHER_FILE_VERSION);
    writer.EndLine();
    text.Put(FILE_INTRODUCTION);
    for (int32_t s = 0; s < WFILE_SECTION_COUNT; ++s) {
        const WeatherFileSection section = static_cast<WeatherFileSection>(s);
        writer.EndLine();
        if (section == WFILE_SECTION_SOURCE) {
            writer.PutSource(source);
        } else if (const WeatherFileList* list = WeatherFileListOf(section)) {
            writer.PutList(*list);
        } else {
            writer.PutKeys(section);
        }
    }
    if (text.Overflow) {
        if (message != nullptr && messageSize > 0) {
            std::snprintf(message, messageSize, "the file's text does not fit in %llu bytes",
                          static_cast<unsigned long long>(capacity));
        }
        return false;
    }
    length = text.Length;
    if (length < capacity) out[length] = '\0';
    return true;
}
