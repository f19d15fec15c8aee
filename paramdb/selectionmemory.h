#pragma once

// The drive model row and mode entry of the last selection dialog closed with OK; the
// next selection dialog starts with them. Kept for the run only, never stored.
struct SelectionMemory
{
    bool set = false;
    int targetRow = 0;
    int modeEntry = 0;

    static SelectionMemory& instance()
    {
        static SelectionMemory memory;
        return memory;
    }
};
