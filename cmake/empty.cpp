// The one source of the targets that make precompiled headers for others to reuse.
