#pragma once

class QThreadPool;

// The threads that check and decode a box's values (opening a box, loading all its values):
// decoding never waits for anything, so they never block. As many as the machine has cores.
QThreadPool &kestoDecodePool();
