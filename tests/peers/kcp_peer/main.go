// A KCP game-server peer for the client's tests and benchmark, built on
// kcp-go's exported core over a plain UDP socket (not its session type, whose
// writes may split a long message into several).
//
// Server mode (default): prints "PORT n", then one line per event:
//
//	CONV <conv> <remote port>    first datagram of a new client
//	HANDSHAKE <json>             handshake request (answered unless -handshake overrides it)
//	HB <unix seconds>            heartbeat (answered unless -silent)
//	MSG <len> <hex of the first 64 bytes>   type 1 message (echoed back)
//	SENDFAIL <len>               the core refused a message
//
// Control messages (type 1, main key 65535): son key 1 sends the byte 4
// (server close) after everything before it; son key 2 sends the payload
// as a raw message (for short and empty messages).
// Client mode (-client host:port): sends -total bytes in -size messages to
// an echo peer (at most -inflight bytes not yet echoed), waits for every
// echo and prints "PORT <local port>", later "RESULT <bytes> <seconds>".
// The peer ends when its standard input closes.
package main

import (
	"bufio"
	"encoding/binary"
	"encoding/hex"
	"encoding/json"
	"flag"
	"fmt"
	"net"
	"os"
	"time"

	kcp "github.com/xtaci/kcp-go/v5"
)

const (
	window   = 256
	interval = 30
	maxMsg   = 1 << 20
)

type datagram struct {
	data []byte
	addr *net.UDPAddr
}

type session struct {
	core *kcp.KCP
	addr *net.UDPAddr
	buf  []byte
}

func newCore(conv uint32, conn *net.UDPConn, addr *net.UDPAddr) *kcp.KCP {
	core := kcp.NewKCP(conv, func(buf []byte, size int) {
		if addr == nil {
			conn.Write(buf[:size])
		} else {
			conn.WriteToUDP(buf[:size], addr)
		}
	})
	core.NoDelay(1, interval, 2, 1)
	core.WndSize(window, window)
	return core
}

func readLoop(conn *net.UDPConn, out chan<- datagram) {
	for {
		buf := make([]byte, 2048)
		n, addr, err := conn.ReadFromUDP(buf)
		if err != nil {
			if ne, ok := err.(net.Error); ok && ne.Timeout() {
				continue
			}
			close(out)
			return
		}
		out <- datagram{buf[:n], addr}
	}
}

func stdinClosed() <-chan struct{} {
	done := make(chan struct{})
	go func() {
		r := bufio.NewReader(os.Stdin)
		for {
			if _, err := r.ReadString('\n'); err != nil {
				close(done)
				return
			}
		}
	}()
	return done
}

func send(s *session, msg []byte) {
	if s.core.Send(msg) < 0 {
		fmt.Printf("SENDFAIL %d\n", len(msg))
	}
}

func serve(port int, heartbeat float64, md5 string, silent bool, handshake string) {
	conn, err := net.ListenUDP("udp4", &net.UDPAddr{IP: net.IPv4(127, 0, 0, 1), Port: port})
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	fmt.Printf("PORT %d\n", conn.LocalAddr().(*net.UDPAddr).Port)
	in := make(chan datagram, 4096)
	go readLoop(conn, in)
	done := stdinClosed()
	sessions := map[string]*session{}
	ticker := time.NewTicker(10 * time.Millisecond)
	answer := func() []byte {
		if handshake != "" {
			return append([]byte{2}, handshake...)
		}
		body, _ := json.Marshal(map[string]interface{}{"heartbeat": heartbeat, "md5": md5})
		return append([]byte{2}, body...)
	}()
	handle := func(s *session, msg []byte) {
		if len(msg) == 0 {
			fmt.Println("EMPTY")
			return
		}
		switch msg[0] {
		case 1:
			shown := msg
			if len(shown) > 64 {
				shown = shown[:64]
			}
			fmt.Printf("MSG %d %s\n", len(msg), hex.EncodeToString(shown))
			if len(msg) >= 5 && binary.BigEndian.Uint16(msg[1:]) == 65535 {
				switch binary.BigEndian.Uint16(msg[3:]) {
				case 1:
					send(s, []byte{4})
				case 2:
					send(s, msg[5:])
				}
				return
			}
			send(s, msg)
		case 2:
			fmt.Printf("HANDSHAKE %s\n", msg[1:])
			send(s, answer)
		case 3:
			fmt.Printf("HB %.3f\n", float64(time.Now().UnixNano())/1e9)
			if !silent {
				send(s, []byte{3})
			}
		default:
			fmt.Printf("TYPE %d\n", msg[0])
		}
	}
	for {
		select {
		case <-done:
			return
		case d, ok := <-in:
			if !ok {
				return
			}
			if len(d.data) < 24 {
				continue
			}
			key := d.addr.String()
			s := sessions[key]
			if s == nil {
				conv := binary.LittleEndian.Uint32(d.data)
				s = &session{core: newCore(conv, conn, d.addr), addr: d.addr, buf: make([]byte, maxMsg)}
				sessions[key] = s
				fmt.Printf("CONV %d %d\n", conv, d.addr.Port)
			}
			s.core.Input(d.data, true, false)
			for {
				n := s.core.PeekSize()
				if n < 0 {
					break
				}
				if n > len(s.buf) {
					s.buf = make([]byte, n)
				}
				m := s.core.Recv(s.buf)
				if m < 0 {
					break
				}
				handle(s, s.buf[:m])
			}
			s.core.Update()
		case <-ticker.C:
			for _, s := range sessions {
				s.core.Update()
			}
		}
	}
}

func client(target string, size, total, inflight int) {
	raddr, err := net.ResolveUDPAddr("udp4", target)
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	conn, err := net.DialUDP("udp4", nil, raddr)
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	conv := uint32(conn.LocalAddr().(*net.UDPAddr).Port)
	fmt.Printf("PORT %d\n", conv)
	core := newCore(conv, conn, nil)
	in := make(chan datagram, 4096)
	go func() {
		for {
			buf := make([]byte, 2048)
			n, err := conn.Read(buf)
			if err != nil {
				if ne, ok := err.(net.Error); ok && ne.Timeout() {
					continue
				}
				// Refused while the far end is not up yet: keep reading.
				if _, ok := err.(*net.OpError); ok {
					continue
				}
				close(in)
				return
			}
			in <- datagram{buf[:n], nil}
		}
	}()
	msg := make([]byte, size)
	msg[0] = 1
	binary.BigEndian.PutUint16(msg[1:], 7)
	binary.BigEndian.PutUint16(msg[3:], 7)
	rbuf := make([]byte, maxMsg)
	sent, echoed := 0, 0
	start := time.Now()
	ticker := time.NewTicker(10 * time.Millisecond)
	pump := func() {
		for sent < total && sent-echoed < inflight {
			if core.Send(msg) < 0 {
				fmt.Fprintln(os.Stderr, "send failed")
				os.Exit(1)
			}
			sent += size
		}
	}
	pump()
	core.Update()
	for echoed < total {
		select {
		case d, ok := <-in:
			if !ok {
				os.Exit(1)
			}
			core.Input(d.data, true, false)
			for {
				n := core.PeekSize()
				if n < 0 {
					break
				}
				m := core.Recv(rbuf)
				if m < 0 {
					break
				}
				echoed += m
			}
		case <-ticker.C:
		}
		pump()
		core.Update()
	}
	fmt.Printf("RESULT %d %.6f\n", echoed, time.Since(start).Seconds())
}

func main() {
	port := flag.Int("port", 0, "UDP port to listen on (0: any)")
	heartbeat := flag.Float64("heartbeat", 0, "heartbeat interval given in the handshake answer")
	md5 := flag.String("md5", "peer-md5", "md5 given in the handshake answer")
	silent := flag.Bool("silent", false, "leave heartbeats unanswered")
	handshake := flag.String("handshake", "", "raw handshake answer text (replaces the JSON)")
	target := flag.String("client", "", "client mode: the echo peer's host:port")
	size := flag.Int("size", 1024, "client mode: message size")
	total := flag.Int("total", 16<<20, "client mode: bytes to send")
	inflight := flag.Int("inflight", 512<<10, "client mode: bytes sent and not yet echoed, at most")
	flag.Parse()
	if *target != "" {
		client(*target, *size, *total, *inflight)
		return
	}
	serve(*port, *heartbeat, *md5, *silent, *handshake)
}
