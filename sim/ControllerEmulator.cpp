// Controller emulator core (being written).
