#pragma once
#include <QString>

// Recomputes the digest of the resources embedded in the program and compares
// it with the one written at build time. A damaged or tampered build fails.
// On failure, problem names the first resource that is missing or the digest.
bool CheckResourceIntegrity(QString *problem = nullptr);
