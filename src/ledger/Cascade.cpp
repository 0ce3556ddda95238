/*
 * Holds the cascade helpers that are not templates: the live-number test used before saves, and
 * two wrappers that turn any failure into FatalError after closing every table. The journaled
 * wrapper first tries to put the changes back and names the outcome in the report.
 */
#include "Cascade.h"

#include "data/Convert.h"

namespace plr {

bool LiveNumberExists(xbase::Data4& data, const xbase::Field4& field, int number) {
    // All three tests must hold. For example, 12 is sought as "12" right-aligned in four
    // characters, and a record found with that key still fails when it is marked deleted.
    return data.seek(PadLeft(number, 4)) == xbase::r4success && field.asInt() == number &&
           !data.deleted();
}

void CloseAllQuietly(Database& db) {
    try {
        db.Code4Handle.closeAll();
    } catch (const std::exception&) {
    }
}

void RunCascade(Database& db, const std::string& what, const std::string& howToFinish,
                const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& failure) {
        CloseAllQuietly(db);
        throw FatalError(what + " did not finish:\r\n" + failure.what() + "\r\n\r\n" + howToFinish);
    }
}

void RunJournaled(Database& db, Operation operation, const std::string& what,
                  const std::function<long()>& step) {
    JournalEntry entry(db, std::move(operation));
    try {
        entry.commit(step());
    } catch (const std::exception& failure) {
        const bool putBack = entry.rollBack();
        CloseAllQuietly(db);
        throw FatalError(what + " did not finish:\r\n" + failure.what() + "\r\n\r\n" +
                         std::string(putBack ? kPutBack : kPutBackAtNextStart));
    }
}

} // namespace plr
