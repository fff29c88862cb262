// The real hour of reports in the repository, loaded once for every benchmark that reads it.
#pragma once

#include <vector>

#include "tools/metar_corpus/corpus.h"

inline const std::vector<CorpusRow>& BenchCorpus() {
    static const std::vector<CorpusRow> rows = [] {
        std::vector<CorpusRow> loaded;
        LoadCorpus(CorpusDefaultPath(), &loaded);
        return loaded;
    }();
    return rows;
}
