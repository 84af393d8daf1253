// Keeps a library target that has no code of its own yet.
