#pragma once
// The data source of the portrait page reader (the reading screen): how many sections and how many
// pages each.
class VelkProtraintReader;

class VelkPortraintReaderDelegate {
public:
    virtual ~VelkPortraintReaderDelegate() = default;
    virtual long long numberOfSectionsInVelkProtraintReader(class VelkProtraintReader& reader) = 0;
    // Named after the reader; in implementing classes, name the reader's type `class VelkProtraintReader`.
    virtual long long VelkProtraintReader(class VelkProtraintReader& reader, long long numberOfItemsInSection) = 0;
};
