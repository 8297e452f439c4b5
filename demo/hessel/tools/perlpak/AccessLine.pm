package AccessLine;
# One line of a storage processor's web-server access log:
# [tag] duration-in-microseconds client - user [time] "METHOD path protocol" status bytes
use strict;
use warnings;

sub parse {
    my ($line) = @_;
    return undef unless $line =~ /^\[([^\]]*)\]\s+(\d+)\s+(\S+)\s+\S+\s+(\S+)\s+\[([^\]]*)\]\s+"(\S+)\s+(\S+)[^"]*"\s+(\d{3})\s+(\d+|-)/;
    return { tag => $1, micros => $2, client => $3, user => $4, time => $5,
             method => $6, path => $7, status => $8, bytes => $9 };
}

1;
