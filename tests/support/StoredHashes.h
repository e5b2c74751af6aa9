#pragma once

#include <QString>
#include <vector>

// Password and PIN hashes as stores already hold them, written by the hasher before it changed
// (tests/fixtures/stored-hashes.json): every one must keep verifying.
struct StoredPassword {
    QString password;
    QString salt;
    QString hash;
};

struct StoredPin {
    QString pin;
    QString stored;
};

struct StoredHashes {
    std::vector<StoredPassword> passwords;
    QString pinSalt; // the store's PIN salt
    std::vector<StoredPin> pins;
};

// The fixture's contents; fails the test when it cannot be read.
StoredHashes storedHashes();
