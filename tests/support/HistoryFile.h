#pragma once

// A history file of `count` dictations written where the history store reads it (under the test's home), one
// a minute, the latest a day ago: a fixture for what a start or a trim makes of an existing history. False
// when it could not be written.
[[nodiscard]] bool writeHistoryFile(int count);
