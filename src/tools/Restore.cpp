/*
 * Restores the copy set from a chosen directory as a single change: nothing replaces a working
 * table until every backup has been staged. RestoreCopy looks for each STEM.bak in turn, asking
 * for another disk when the directory is on a removable medium. It copies the file into the
 * staging directory as STEM.dbf and has TableFileProblem check it. Only then does it hold the
 * tables exclusively, set the working tables aside in the journal and commit the staging. Restore
 * runs this inside one journal operation.
 */
#include "tools/Restore.h"

#include "data/Journal.h"
#include "data/Maintenance.h"
#include "data/Staging.h"
#include "tools/PaymentImport.h"

#include <optional>
#include <string>

namespace plr {

namespace {

namespace fs = std::filesystem;

class RestoreCopy {
  public:
    RestoreCopy(FileMaintenance& run, const fs::path& directory)
        : run_(run), directory_(directory) {}

    bool copySet() {
        run_.progress.ShowProgress(true, kCopyingDataFiles);
        run_.progress.SetProgress(kCopySetStart);
        try {
            Staging staging(run_.dataDirectory(), run_.files);
            for (const CopyStep& step : kCopySet) {
                // A false return comes before staging.commit(), so no working table is replaced.
                if (!stageOne(staging, step.stem))
                    return false;
                run_.progress.SetProgress(step.percentAfter);
            }
            // The tables stay held exclusively while they are set aside and the staged files are
            // committed.
            const ExclusiveTables held(run_.dataDirectory());
            // The working tables live on in the journal: the restore can be undone.
            for (const CopyStep& step : kCopySet)
                SetAsideInJournal(run_.db, step.stem);
            staging.commit();
        } catch (const FileError& error) {
            run_.inform(error.what());
            return false;
        }
        return true;
    }

  private:
    // The backup file, once it can be found; nothing when the user gave up.
    std::optional<fs::path> findSource(std::string_view stem) {
        const std::string name = std::string(stem) + ".bak";
        // Repeats until the file is found, the directory is not on a removable medium, or the user
        // declines to insert another disk.
        for (;;) {
            const fs::path source = xbase::findFileIgnoringCase(directory_, name);
            std::error_code ec;
            if (fs::exists(source, ec))
                return source;
            // On a fixed medium asking cannot make the file appear, so the search ends with a
            // not-found message.
            if (!run_.onRemovableMedium(directory_)) {
                run_.inform(NotFoundMessage(source));
                return std::nullopt;
            }
            // The prompt reads "Insert disk containing STEM.bak"; OK searches the directory again.
            if (!run_.askOk(std::string(kInsertDisk) + name))
                return std::nullopt;
        }
    }

    bool stageOne(Staging& staging, std::string_view stem) {
        const std::optional<fs::path> source = findSource(stem);
        if (!source)
            return false;
        const fs::path staged = staging.fileFor(std::string(stem) + ".dbf");
        if (const int error = run_.files.copy(*source, staged); error != 0) {
            // The path reported drops one directory level from the staged path, naming the file in
            // the directory above the staging directory.
            run_.inform(FileErrorText(staged.parent_path().parent_path() / staged.filename(),
                                      "cannot be written", error));
            return false;
        }
        // An empty text means the staged table passed the check.
        if (const std::string problem = TableFileProblem(staged, stem, *source); !problem.empty()) {
            run_.inform(problem);
            return false;
        }
        return true;
    }

    FileMaintenance& run_;
    fs::path directory_;
};

} // namespace

bool Restore(FileMaintenance& run, const std::filesystem::path& directory) {
    bool done = false;
    RunOperation(run.db,
                 {.what = "restore",
                  .details = "from " + SystemMessageText(directory.string()),
                  .one = "table",
                  .many = "tables"},
                 [&](JournalEntry&) {
                     // copySet has already shown its own error; this adds the general failure
                     // message after it.
                     done = RestoreCopy(run, directory).copySet();
                     if (!done)
                         run.inform(kRestoreFailed);
                     run.progress.ShowProgress(false, "");
                     // Runs whether or not the restore succeeded.
                     RebuildIndexes(run.db, false, run.progress);
                     // The result is the number of tables in the copy set when they were replaced,
                     // and 0 otherwise.
                     return done ? static_cast<long>(std::size(kCopySet)) : 0L;
                 });
    return done;
}

} // namespace plr
