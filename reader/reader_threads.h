// How many threads read a large file.
#pragma once

// The workers that a chunked read asks for: the setting
// OBJFMT_READER_THREADS when it holds a number of 1 or more (1 reads on the
// calling thread alone), else one per core, up to twelve in the 32-bit
// Windows build. A read starts no more than kMostWorkers
// (threads/worker_pool.h), whatever the setting or the cores say.
int ReaderThreads();
