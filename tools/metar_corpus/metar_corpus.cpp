// metar_corpus: our METAR decoding against the publishing service's over the corpus of
// real reports.
//   metar_corpus agreement [CSV]  per-field agreement, then every disagreement by field,
//                                 each with the reason its known-differences entry gives
//                                 (tests/weather/metar_corpus_known_differences.txt)
//   metar_corpus encode [CSV]     for each report, what our encoder writes for the block it
//                                 gives, and the block values a second decoder must find:
//                                 TEXT<TAB>dir<TAB>variable<TAB>speed<TAB>gust<TAB>range<TAB>temp<TAB>dew<TAB>qnh16
// Texts the decoder refuses are left out of the encoding (counted on stderr).
// Exit code 0, or 1 when the corpus cannot be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/metar_corpus/corpus.h"

namespace {

int Agreement(const std::vector<CorpusRow>& rows) {
    std::vector<KnownDifference> known;
    std::string knownError;
    if (!LoadKnownDifferences(KnownDifferencesDefaultPath(), &known, &knownError))
        std::fprintf(stderr, "metar_corpus: %s: no reasons shown\n", knownError.c_str());
    auto reason = [&](int field, const CorpusRow& row, const FieldComparison& c) -> std::string {
        for (const KnownDifference& k : known)
            if (k.Field == CorpusFieldName(field) && k.Report == TrimmedReport(row.Raw))
                return k.Ours == c.Ours && k.Service == c.Theirs
                           ? "known: " + k.Why
                           : "LISTED WITH OTHER VALUES (line " + std::to_string(k.Line) + ")";
        return "NOT LISTED";
    };
    int unlisted = 0;
    std::vector<CorpusDecoding> decoded;
    decoded.reserve(rows.size());
    for (const CorpusRow& row : rows) decoded.push_back(DecodeRow(row));

    int failures = 0, serviceFailures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (decoded[i].Decoded) continue;
        ++failures;
        serviceFailures += ServiceFailed(rows[i]);
    }
    std::printf("reports: %zu; not decoded: %d (the service could not decode %d of them)\n", rows.size(),
                failures, serviceFailures);
    std::printf("%-20s %8s %8s %9s\n", "field", "given", "agree", "percent");
    for (int field = 0; field < CORPUS_FIELD_COUNT; ++field) {
        int given = 0, agree = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const FieldComparison c = CompareField(rows[i], decoded[i], field);
            given += c.Given;
            agree += c.Given && c.Agrees;
        }
        std::printf("%-20s %8d %8d %8.2f%%\n", CorpusFieldName(field), given, agree,
                    given ? 100.0 * agree / given : 100.0);
    }
    for (int field = 0; field < CORPUS_FIELD_COUNT; ++field) {
        std::printf("\n== %s: disagreements (ours | service's)\n", CorpusFieldName(field));
        for (size_t i = 0; i < rows.size(); ++i) {
            const FieldComparison c = CompareField(rows[i], decoded[i], field);
            if (!c.Given || c.Agrees) continue;
            const std::string why = reason(field, rows[i], c);
            unlisted += why.rfind("known: ", 0) != 0;
            std::printf("%s | %s    %s\n    %s\n", c.Ours.c_str(), c.Theirs.c_str(), rows[i].Raw.c_str(),
                        why.c_str());
        }
    }
    std::printf("\ndisagreements without a matching known-differences entry: %d\n", unlisted);
    std::printf("\n== reports not decoded\n");
    for (size_t i = 0; i < rows.size(); ++i)
        if (!decoded[i].Decoded) std::printf("%s\n", rows[i].Raw.c_str());
    return 0;
}

int Encode(const std::vector<CorpusRow>& rows) {
    int skipped = 0;
    for (const CorpusRow& row : rows) {
        const CorpusDecoding d = DecodeRow(row);
        if (!d.Decoded) {
            ++skipped;  // not a report: there is no block of its own to write
            continue;
        }
        const WeatherBlock& b = d.Block;
        const WindLayer wind = LoadWindLayer(WindAt(b, 0));
        const TemperatureLayer t = LoadTemperatureLayer(TemperatureAt(b, 0));
        const unsigned gust = ShownGust(wind.Gust, wind.Speed);
        std::printf("%s\t%.4f\t%d\t%u\t%u\t%u\t%d\t%d\t%u\n", EncodeAtReportTime(b, d.Report).c_str(),
                    wind.Direction * 360.0 / 65536.0, wind.Variance >= 32768 ? 1 : 0, wind.Speed, gust,
                    LoadU16(b.Bytes + OFS_BASE_VISIBILITY + VIS_RANGE), t.Day, t.DewPoint,
                    LoadU16(b.Bytes + OFS_PRESSURE + PRS_QNH));
    }
    std::fprintf(stderr, "metar_corpus: %d texts that are not reports were left out\n", skipped);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "agreement") != 0 && std::strcmp(argv[1], "encode") != 0)) {
        std::fprintf(stderr, "usage: %s agreement|encode [CSV]\n", argv[0]);
        return 2;
    }
    const std::string path = argc > 2 ? argv[2] : CorpusDefaultPath();
    std::vector<CorpusRow> rows;
    if (!LoadCorpus(path, &rows) || rows.empty()) {
        std::fprintf(stderr, "%s: cannot read the corpus %s\n", argv[0], path.c_str());
        return 1;
    }
    return std::strcmp(argv[1], "agreement") == 0 ? Agreement(rows) : Encode(rows);
}
