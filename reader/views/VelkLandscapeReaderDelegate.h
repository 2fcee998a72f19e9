#pragma once
// The owner of the landscape reader. It declares no operations: the reader only keeps the link.
class VelkLandscapeReaderDelegate {
public:
    virtual ~VelkLandscapeReaderDelegate() = default;
};
