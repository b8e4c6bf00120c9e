module kcppeer

go 1.19

require github.com/xtaci/kcp-go/v5 v5.6.1
