# Settings of a build that the sources read as compile definitions.
