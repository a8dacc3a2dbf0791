// The local store: one SQLite file in the documents folder holding the
// settings and account row (`jesto`), the prank-option cache (`prankOptions`)
// and the time of the last option refresh (`prankOptionsEID`).
//
// Class-level operations take the open handle first; a null handle (the open
// failed) behaves like a statement that fails to prepare: reads give their
// defaults, writes log their failure and change nothing. Every value is bound
// as a parameter. Failures are logged and never end the program.
//
// Main thread only: the store has no lock.
//
// An instance is the snapshot of four settings read at launch.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/records/PrankCategory.h"
#include "data/records/PrankOption.h"
#include "data/records/UserDetails.h"

struct sqlite3;

namespace jc {

class Database {
public:
    using Handle = sqlite3*;

    // Copies the shipped store from the resources into the documents folder
    // unless a file of that name is already there.
    static void createdEditableCopyOfDatabaseIfNeeded(const std::string& fileName);
    // Opens "jesto.sqlite" in the documents folder (created when missing);
    // null when it cannot be opened. The argument plays no part.
    static Handle initializedDatabase(Handle unused = nullptr);

    // The terms flag of the settings row (false when there is none).
    static bool initializeLocalVariablesFromDatabase(Handle h);
    static void setUserHasAcceptedTermsTrue(Handle h);
    static void setPhoneNumber(Handle h, const std::optional<std::string>& phone);
    static void setVerified(Handle h);
    static void setPin(Handle h, int32_t pin);
    // Writes the seven fields of the account record; true when written.
    static bool setUserDetails(Handle h, const std::shared_ptr<UserDetails>& userDetails);
    // A new record from the settings row; NULL texts read as empty texts.
    static std::shared_ptr<UserDetails> getUserDetails(Handle h);
    // Every cached option with only its five texts filled.
    static std::vector<std::shared_ptr<PrankOption>> getPrankOptions(Handle h);
    // Adds every option whose short name is not cached yet, in list order;
    // cached ones are left as they are. Stops at the first failure, keeping
    // what it added before it, and then returns false.
    static bool setPrankOptions(Handle h, const std::vector<std::shared_ptr<PrankOption>>& prankOptions);
    // Seconds since 1970 of the last option refresh; 0 when there was none.
    static int64_t getEID(Handle h);
    static bool updateEID(Handle h, int64_t eid);
    // The six fixed categories; runs no statement.
    static std::vector<std::shared_ptr<PrankCategory>> getPrankCategories(Handle unused = nullptr);
    // "New Pranks": the 10 newest; "Popular Pranks": the 10 most counted; the
    // empty text: the first 10; any other title: every option of that catname.
    static std::vector<std::shared_ptr<PrankOption>> getPrankOptions(Handle h,
                                                                     const std::optional<std::string>& forCategory);

    static std::shared_ptr<Database> create() { return std::make_shared<Database>(); }
    // Fills the snapshot from the settings row (the last row read wins).
    void initializeLocalVariablesFromDatabase2(Handle h);

    bool accepted() const { return m_accepted; }
    void setAccepted(bool v) { m_accepted = v; }
    bool verified() const { return m_verified; }
    void setVerified(bool v) { m_verified = v; }
    const std::optional<std::string>& phone_number() const { return m_phone_number; }
    void setPhone_number(std::optional<std::string> v) { m_phone_number = std::move(v); }
    int32_t pin() const { return m_pin; }
    void setPin(int32_t v) { m_pin = v; }

private:
    bool m_accepted = false;
    bool m_verified = false;
    std::optional<std::string> m_phone_number;
    int32_t m_pin = 0;
};

}  // namespace jc
