// PDF files read back with poppler-utils (pdfinfo, pdftotext): page count, the text of a
// page, and the words of a page with their boxes.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace plr::test {

inline std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), n);
    return output;
}

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

inline int PdfPages(const std::filesystem::path& file) {
    std::smatch match;
    const std::string info = CommandOutput("pdfinfo " + Quoted(file) + " 2>&1");
    static const std::regex pages(R"(Pages:\s+(\d+))");
    return std::regex_search(info, match, pages) ? std::stoi(match[1]) : -1;
}

inline std::string PdfText(const std::filesystem::path& file, int page) {
    const std::string p = std::to_string(page);
    return CommandOutput("pdftotext -layout -f " + p + " -l " + p + " " + Quoted(file) + " - 2>&1");
}

// The words of a page with their boxes in points, as pdftotext -bbox gives them.
struct Word {
    double xMin, yMin, xMax, yMax;
    std::string text;
};

inline std::vector<Word> PdfWords(const std::filesystem::path& file, int page) {
    const std::string p = std::to_string(page);
    const std::string html =
        CommandOutput("pdftotext -bbox -f " + p + " -l " + p + " " + Quoted(file) + " - 2>&1");
    static const std::regex word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                         std::stod((*it)[4]), (*it)[5]});
    return words;
}

inline const Word* Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// True when pdfinfo and pdftotext can be run.
inline bool HavePdfTools() {
    return !CommandOutput("command -v pdfinfo pdftotext").empty();
}

} // namespace plr::test
